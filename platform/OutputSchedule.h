// The steps at which the kernel writes its output files, in the kernel's
// own single-precision arithmetic.  The kernel's writers call it to decide
// when to write, and the results viewer calls it to know where a run's files
// end: so the viewer's idea of a run's last output time is the kernel's by
// construction, also where single precision makes the kernel skip output
// times that exact arithmetic would give.
//
// A run takes steps j = 0 .. nt of dt seconds.  The output interval, typed
// in days, is cut to a whole number of steps of the water layer.  A writer
// writes at j = 0 and at every step whose time, REAL(j)·dt rounded to
// single precision, leaves a remainder by the interval below half a step
// (AMOD, in single precision).  Most writers write to the last step; the
// distribution and exposure writers of a subsystem end their files at their
// last output time: the first output step after which the run ends before
// another interval has passed.
#pragma once

#include <optional>
#include <string_view>

namespace kirmel::schedule {

// AMOD(a, b): a − b·INT(a/b) in single precision, INT truncating towards zero.
float Amod(float a, float b);

// The output interval after the cut to whole steps of `dt` seconds.
struct TInterval {
  float Seconds = 0.0f;  // the interval to write by
  bool Cut = false;      // it lost half a second or more (the kernel warns)
};
// `deltout` seconds cut to the largest multiple of `dt` not above it, and to
// one step when it is shorter than a step (no output time would remain);
// a remainder under half a second is dropped without a warning.
TInterval CutInterval(float deltout, float dt);

// The last step nt of a run of `ttot` seconds in steps of `dt` seconds:
// the whole steps within it, plus one.
int LastStep(float ttot, float dt);

// The time of step j in days for steps of `dt` seconds, as the files print it.
float StepDays(int j, float dt);

// Whether a writer with steps of `dt` seconds writes at step j for the
// interval `deltout` (seconds, after the cut).
bool IsOutputStep(int j, float dt, float deltout);

// Whether the output step j is a writer's last when it ends its file before
// the run's end: the run ends (at step nt) before another interval passes.
bool EndsAfter(int j, int nt, float dt, float deltout);

// How a writer ends its file.
enum class TClose {
  AtLastStep,        // written to the last step (most files)
  AtLastOutputTime,  // ended at its last output time (distribution and exposure files)
};

// The kernel's time-series files.
enum class TFile {
  Wlsoco,    // wlsoco.out
  Wlmb,      // wlmb.out
  WlmbNode,  // wlmb###.out
  Wbsco,     // wbsco###.out
  WbmbNode,  // wbmb###.out
  Wbmball,   // wbmball.out
  Db,        // db###.out
  Dbdit,     // dbdit.out
  Ec,        // ec###.out (its table of maxima follows its last output line)
};

// How the writer of a file keeps to the schedule: which time step decides
// its output steps and which one its time column is printed with (the
// sediment's, deltwb, or the water layer's, deltwl), and how it ends its
// file.  The kernel's writers take their rule from here, and so does the
// viewer.
struct TWriter {
  bool SedimentStep = false;
  bool PrintsSedimentStep = false;
  TClose Close = TClose::AtLastStep;
};
constexpr TWriter WriterOf(TFile file) {
  switch (file) {
    case TFile::Wlsoco:
    case TFile::Wlmb:
    case TFile::Wbsco:
      return {false, false, TClose::AtLastStep};
    case TFile::Ec:
      return {false, false, TClose::AtLastOutputTime};
    case TFile::WlmbNode:
    case TFile::Dbdit:
      return {true, false, TClose::AtLastStep};
    case TFile::Db:
      return {true, false, TClose::AtLastOutputTime};
    case TFile::WbmbNode:
    case TFile::Wbmball:
      return {true, true, TClose::AtLastStep};
  }
  return {};
}

// The file a kernel output file's name is, in any case ("WLSOCO.OUT",
// "wbsco001.out"); nothing for another name.
std::optional<TFile> FileOfName(std::string_view name);

// The step of the last output line a writer writes in a run of steps
// 0 .. nt: the last output step, or for a writer that ends at its last
// output time, the first output step after which the run ends (the last
// output step when there is none such).
int LastWrittenStep(int nt, float dt, float deltout, TClose close);

}  // namespace kirmel::schedule
