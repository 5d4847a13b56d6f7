#include "platform/OutputSchedule.h"

#include <cmath>

namespace kirmel::schedule {

float Amod(float a, float b) { return a - b * std::trunc(a / b); }

TInterval CutInterval(float deltout, float dt) {
  TInterval out{deltout, false};
  const float rem = Amod(deltout, dt);
  if (rem > 0.5f) {
    out.Seconds = deltout - rem;
    if (out.Seconds < dt) out.Seconds = dt;
    out.Cut = true;
  } else if (rem > 0.0f) {
    // A fraction of a second off a multiple (a day fraction that single
    // precision does not hold exactly): the exact multiple.
    out.Seconds = deltout - rem;
  }
  return out;
}

int LastStep(float ttot, float dt) { return static_cast<int>(ttot / dt) + 1; }

float StepDays(int j, float dt) { return static_cast<float>(j) * dt / 86400.0f; }

bool IsOutputStep(int j, float dt, float deltout) {
  if (j == 0) return true;
  if (deltout <= 0.0f) return false;
  const float t = static_cast<float>(j) * dt;
  return Amod(t, deltout) < 0.5f * dt;
}

bool EndsAfter(int j, int nt, float dt, float deltout) {
  return static_cast<float>(nt - j) * dt < deltout;
}

int LastWrittenStep(int nt, float dt, float deltout, TClose close) {
  if (nt < 0) return 0;
  if (close == TClose::AtLastOutputTime) {
    // EndsAfter holds from some step on (the product falls as j grows):
    // the first such step, then the first output step from there.
    int lo = 0, hi = nt;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (EndsAfter(mid, nt, dt, deltout))
        hi = mid;
      else
        lo = mid + 1;
    }
    if (EndsAfter(lo, nt, dt, deltout))
      for (int j = lo; j <= nt; ++j)
        if (IsOutputStep(j, dt, deltout)) return j;
  }
  for (int j = nt; j > 0; --j)
    if (IsOutputStep(j, dt, deltout)) return j;
  return 0;
}

}  // namespace kirmel::schedule
