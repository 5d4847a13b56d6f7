#include "platform/OutputSchedule.h"

#include <cmath>
#include <string>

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

std::optional<TFile> FileOfName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // "<prefix>###.out" with three digits.
  const auto node = [&lower](std::string_view prefix) {
    if (lower.size() != prefix.size() + 7 || lower.compare(0, prefix.size(), prefix) != 0)
      return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 3; ++i)
      if (lower[i] < '0' || lower[i] > '9') return false;
    return lower.compare(prefix.size() + 3, 4, ".out") == 0;
  };
  if (lower == "wlsoco.out") return TFile::Wlsoco;
  if (lower == "wlmb.out") return TFile::Wlmb;
  if (lower == "wbmball.out") return TFile::Wbmball;
  if (lower == "dbdit.out") return TFile::Dbdit;
  if (node("wlmb")) return TFile::WlmbNode;
  if (node("wbsco")) return TFile::Wbsco;
  if (node("wbmb")) return TFile::WbmbNode;
  if (node("db")) return TFile::Db;
  if (node("ec")) return TFile::Ec;
  return std::nullopt;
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
