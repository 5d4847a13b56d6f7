// The runs of the generated property tests (GeneratedRunsTest.cpp): what a
// case sets, how it is drawn, how it is run and damaged, and what the kernel
// wrote, read raw from its files.
//
// A case is a scenario and a pesticide made through the model's setters and
// saved by the front end's writer, then run as users run it: through
// RUN.BAT, as the main window starts it, or by hand (KIRMEL_12 FILES.INP in
// the run folder: no marker, no status), after loadings the front end does
// not keep were typed into the saved SL.INP, or after a fault was typed into
// an input file.  Runs finish, stop in the water layer or in the sediment,
// are ended by a signal (also in their last steps), are run again in the
// same folder with other switches and times, are read while the kernel is
// held, or have one of their files damaged afterwards.
//
// The truth the judge compares with comes from what the kernel wrote and
// what the case did, never from a schedule worked out here: each file's
// output times are its rows' first and last tokens (time and step), its
// complete time blocks only; a file of an earlier run is told by not having
// been written since the second run started.
#pragma once

#include <fcntl.h>
#include <rapidcheck.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "frontend/editor/Directories.h"
#include "frontend/editor/Editor.h"
#include "frontend/editor/Run.h"
#include "frontend/editor/RunCheck.h"
#include "frontend/model/Numbers.h"
#include "platform/FolderSave.h"

namespace kirmel::test::generated {

namespace fs = std::filesystem;

// What a case is meant to be; the run itself decides (a signal may come
// after the end, the model may let a run through).
enum class TKind {
  Finished,
  StoppedByModel,      // the water layer's positivity conditions
  StoppedInSediment,   // the sediment's positivity conditions
  StoppedFromOutside,  // a signal
  InputError,          // a fault typed into an input file
  Damaged,             // finished, then one file damaged
  ReRun,               // run again in the same folder
  ReadWhileWritten     // read while the kernel, run by hand, is held
};
inline const char* KindName(TKind k) {
  switch (k) {
    case TKind::Finished: return "finished";
    case TKind::StoppedByModel: return "stopped by the model in the water layer";
    case TKind::StoppedInSediment: return "stopped by the model in the sediment";
    case TKind::StoppedFromOutside: return "stopped from outside";
    case TKind::InputError: return "input error";
    case TKind::Damaged: return "finished, then damaged";
    case TKind::ReRun: return "run again";
    default: return "read while written";
  }
}
inline void showValue(TKind k, std::ostream& os) { os << KindName(k); }

// Output switches in the order of TSettings.
struct TSwitch {
  bool fe::TSettings::*Flag;
  const char* Name;
};
inline const TSwitch kSwitches[] = {
    {&fe::TSettings::op_input, "op_input"},         {&fe::TSettings::op_icwlhy, "op_icwlhy"},
    {&fe::TSettings::op_icwb, "op_icwb"},           {&fe::TSettings::op_wlmb, "op_wlmb"},
    {&fe::TSettings::op_wlmbnodenr, "op_wlmbnodenr"}, {&fe::TSettings::op_wbsconodenr, "op_wbsconodenr"},
    {&fe::TSettings::op_ecnodenr, "op_ecnodenr"},   {&fe::TSettings::op_wbmbnodenr, "op_wbmbnodenr"},
    {&fe::TSettings::op_wbmball, "op_wbmball"},     {&fe::TSettings::op_dbnodenr, "op_dbnodenr"},
    {&fe::TSettings::op_dbdit, "op_dbdit"}};

// Names a user can give: blanks, each word the echo reader looks for
// standing free between blanks (as the echo repeats the input files'
// paths), letters beyond ASCII, double quotes, shell syntax.
inline const std::vector<std::string> kNames = {
    "Ditch",         "Dry Time 2",     "Run Section 3", "a Timestep b",  "a subsystems b",
    "a Space b",     "a Number b",     "a Lengths b",   "a wbin: b",     "Brühl Süd",
    "Ørsted kanaal", "水路 3",          "Ditch \"A\"",   "a  b   c",      "$(touch x) `y`"};

// A fault typed into a saved input file: the line of `key` replaced.  The
// kernel reads the hydrology and the substance before the loadings; the
// echo of a fault in SL.INP holds the loadings' heading.
struct TFault {
  const char* File;
  const char* Key;
  const char* Line;
  bool EchoReachesLoadings;
};
inline const TFault kFaults[] = {
    {"HY.INP", "qseif", "  qseif = 0.5", false},       // out of range
    {"HY.INP", "kds", "  kds = 10", false},            // a real without its point
    {"SU.INP", "mamol", "  mamol = 2000.", false},     // out of the kernel's range
    {"SU.INP", "kdfw", "  kdfw = x1.", false},         // no number
    {"SL.INP", "op_slus", "  op_slus = 2", true},      // out of range
    {"SL.INP", "op_slmd", "  op_slmd = 1\n  op1_slmd = 2\n  fnslmdinp = 'missing.txt'\n"
                          "  sttmd = 0.\n  stxslmd = 0.\n  enxslmd = 1.\n  op2_slmd = 0",
     true}};                                           // a drainage file that is not there

// A drift, drainage or runoff entry (drift: start only).
struct TLoad {
  double Start = 0, End = 0;  // d
  double Mass = 0;            // g/m^2 (drift), g/m (drainage, runoff)
  double From = 0, To = 0;    // m
};

// How a file is damaged.
enum class TDamage { InsideLine, AtLineEnd, AtBlockStart, NoNumber, LastLine };
inline const char* DamageName(TDamage d) {
  switch (d) {
    case TDamage::InsideLine: return "cut inside a line";
    case TDamage::AtLineEnd: return "cut at a line end";
    case TDamage::AtBlockStart: return "cut at the start of a time block";
    case TDamage::NoNumber: return "bytes that are no number";
    default: return "last line damaged";
  }
}

// What was set for one run of a case.
struct TCase {
  std::string Scenario, Pesticide;
  int Segments = 1, FrontBuffer = 0, EndBuffer = 0, Layers = 1, LowerBuffer = 0;
  std::vector<int> Selected;  // water-body segments selected for output
  // m: long enough for the default flow and dispersion to keep the water
  // layer's positivity conditions at the step (SegmentLengthFor).
  double SegmentLength = 2;
  double Step = 3600;         // s, as typed (may have a fraction)
  double Interval = 0;        // d, as typed
  double Total = 0;           // s
  bool Long = false;          // hundreds of days, thousands of output times
  bool Switch[11] = {};
  TKind Kind = TKind::Finished;
  bool ByHand = false;        // KIRMEL_12 FILES.INP in the run folder
  bool Refused = false;       // refused by the main window's run check
  std::vector<TLoad> Drift, Drainage, Runoff;
  std::vector<std::pair<int, double>> Macro;  // drainage model: day, loss rate g/m^2.d
  double MacroStart = 0;
  // A signal: after this many slices of the kernel's time, once the
  // kernel writes its files out at the end (Late), or by hand after the
  // console said StopAfterDays days were simulated.  A run read while
  // written is held after SignalSlices slices.
  int SignalSlices = 0, StopAfterDays = 0;
  bool Late = false;
  // By hand with output at every step: no signal; the finished run's files
  // are cut back by their last output time, as a kill between the last two
  // output steps leaves them (the ec files without their table of maxima).
  bool OneShort = false;
  int Fault = -1;             // into kFaults
  TDamage Damage = TDamage::InsideLine;
  bool CutWhereStopped = false;  // a stopped run's file cut at a line end in its last block
  bool BeforeResults = false;    // read while written: before its first output
  bool Windows = false;
  std::shared_ptr<TCase> Then;  // a re-run: the second run in the same folder

  std::string Text() const {
    std::ostringstream s;
    s.precision(10);
    s << KindName(Kind) << (ByHand ? " (by hand)" : " (RUN.BAT)") << "; scenario \"" << Scenario
      << "\" (" << Scenario.size() << " bytes), pesticide \"" << Pesticide << "\"; segments "
      << Segments << " + buffers " << FrontBuffer << "/" << EndBuffer << ", layers " << Layers
      << " + " << LowerBuffer << ", selected";
    for (int i : Selected) s << " " << i;
    s << "; step " << Step << " s, interval " << Interval << " d, total " << Total << " s ("
      << Total / 86400 << " d)" << (Long ? " long" : "") << "; switches";
    for (int n = 0; n < 11; ++n)
      if (Switch[n]) s << ' ' << kSwitches[n].Name;
    for (const TLoad& l : Drift) s << "; drift at " << l.Start << " d";
    for (const TLoad& l : Drainage) s << "; drainage " << l.Start << ".." << l.End << " d";
    for (const TLoad& l : Runoff) s << "; runoff " << l.Start << ".." << l.End << " d";
    if (!Macro.empty()) s << "; drainage model from " << MacroStart << " d, " << Macro.size() << " days";
    if (Kind == TKind::StoppedFromOutside)
      s << "; signal " << (OneShort ? std::string("before the last output step")
                           : ByHand ? "after day " + std::to_string(StopAfterDays)
                                  : Late ? std::string("as it writes its files out")
                                         : "after " + std::to_string(SignalSlices) + " slices");
    if (Kind == TKind::ReadWhileWritten && !BeforeResults)
      s << "; held " << SignalSlices << " slices after wlsoco.out was first written";
    if (Fault >= 0) s << "; fault in " << kFaults[Fault].File << " at " << kFaults[Fault].Key;
    if (Kind == TKind::Damaged) s << "; " << DamageName(Damage);
    if (CutWhereStopped) s << "; cut where it stopped";
    if (Kind == TKind::ReadWhileWritten) s << (BeforeResults ? "; before results" : "; with results");
    if (Refused) s << "; refused by the run check";
    if (Then) s << "\n  then " << Then->Text();
    return s.str();
  }
  bool On(const char* name) const {
    for (int n = 0; n < 11; ++n)
      if (std::string(kSwitches[n].Name) == name) return Switch[n];
    return false;
  }
  bool HandLoadings() const { return !Drainage.empty() || !Runoff.empty() || !Macro.empty(); }
};

// ---- drawing a case ----

// Whole-second steps from 60 s to 7200 s that divide a day.
inline std::vector<double> DayDivisors() {
  std::vector<double> d;
  for (int s = 60; s <= 7200; ++s)
    if (86400 % s == 0) d.push_back(s);
  return d;
}

// The calculation step, the output interval and the total time.  With the
// model's default flow and dispersion, steps over an hour break the water
// layer's positivity conditions: a run meant to finish takes at most
// `longest` s.
inline void DrawTimes(TCase& c, double longest = 7200) {
  if (c.Long) {
    // A small layout run for hundreds of days, thousands of output times;
    // now and then the example the kernel's single-precision test cuts.
    if (*rc::gen::weightedElement<bool>({{2, false}, {1, true}})) {
      c.Step = 1350;
      c.Interval = 0.08;
      c.Total = 389 * 86400.0;
      return;
    }
    c.Step = *rc::gen::element(1200.0, 1350.0, 1800.0, 3600.0, 86400.0 / 13);
    c.Interval = *rc::gen::element(0.05, 0.08, 0.1, 0.125, 0.2, 0.3);
    c.Interval = std::max(c.Interval, std::ceil(c.Step / 86.4) / 1000);
    c.Total = *rc::gen::inRange(100, 201) * 86400.0 + *rc::gen::inRange(0, 86400);
    return;
  }
  static const std::vector<double> divisors = DayDivisors();
  switch (*rc::gen::inRange(0, 4)) {
    case 0: c.Step = *rc::gen::elementOf(divisors); break;
    case 1: c.Step = *rc::gen::inRange(60, 7201); break;
    case 2: {
      // A day in a number of steps that does not divide it.
      int n = 0;
      do n = *rc::gen::inRange(12, 1441);
      while (86400 % n == 0);
      c.Step = 86400.0 / n;
      break;
    }
    default:
      c.Step = *rc::gen::inRange(60, 7200) + *rc::gen::element(0.1, 0.25, 0.5, 0.75);
  }
  while (c.Step > longest) c.Step /= 2;
  // The interval as users type it in days: a common one, one of three
  // decimals, or a whole number of steps.
  const double least = c.Step / 86400;
  switch (*rc::gen::inRange(0, 4)) {
    case 0:
      c.Interval = *rc::gen::element(0.01, 0.02, 0.04, 0.05, 0.08, 0.1, 0.125, 0.2, 0.25, 0.5, 1.0,
                                     2.0, 5.0);
      break;
    case 1: c.Interval = *rc::gen::inRange(1, 2001) / 1000.0; break;
    case 2: c.Interval = *rc::gen::inRange(1, 25) * c.Step / 86400; break;
    default: c.Interval = least;
  }
  c.Interval = std::clamp(c.Interval, 0.001, 25.0);
  // Rarely shorter than the step: the run check refuses it, a user runs it
  // by hand.
  if (c.Interval < least * (1 - 1e-9)) {
    if (*rc::gen::weightedElement<bool>({{4, false}, {1, true}}))
      c.Refused = true;
    else
      c.Interval = std::min(25.0, std::ceil(least * 1000) / 1000);
  }
  // The total: no whole number of steps or intervals, within three days and
  // 400 steps, at least 0.1 d.
  const double most = std::min(3 * 86400.0, 400 * c.Step);
  const double intervals = *rc::gen::inRange(1, 30) * c.Interval * 86400;
  c.Total = std::clamp(intervals + *rc::gen::inRange(0, 100) / 100.0 * c.Interval * 86400 +
                           *rc::gen::inRange(0, 3) * 0.37 * c.Step,
                       8640.0, std::max(8640.0, most));
  if (*rc::gen::arbitrary<bool>()) c.Total = std::round(c.Total);
}

// Drift entries through the model, in distinct steps; by hand, drainage and
// runoff windows and the drainage model's file.
inline void DrawLoadings(TCase& c) {
  const double days = c.Total / 86400;
  const double length = c.SegmentLength * c.Segments;
  const auto stretch = [&](TLoad& l) {
    l.From = *rc::gen::inRange(0, 100) / 100.0 * length;
    l.To = l.From + *rc::gen::inRange(0, 101) / 100.0 * (length - l.From);
  };
  if (*rc::gen::weightedElement<bool>({{2, false}, {1, true}})) {
    const long long steps = static_cast<long long>(c.Total / c.Step);
    std::set<long long> at;
    const int n = *rc::gen::inRange(1, 5);
    for (int k = 0; k < n; ++k) at.insert(*rc::gen::inRange<long long>(0, std::max(1LL, steps)));
    long long last = -10;
    for (long long s : at) {
      if (s - last < 2) continue;
      last = s;
      TLoad l;
      l.Start = std::round(s * c.Step / 86400 * 1e4) / 1e4;
      l.Mass = *rc::gen::element(0.0001, 0.001, 0.01);
      stretch(l);
      c.Drift.push_back(l);
    }
  }
  if (!c.ByHand || c.Long) return;
  for (auto* route : {&c.Drainage, &c.Runoff})
    if (*rc::gen::weightedElement<bool>({{2, false}, {1, true}})) {
      const int n = *rc::gen::inRange(1, 4);
      double t = 0;
      for (int k = 0; k < n; ++k) {
        TLoad l;
        l.Start = t + *rc::gen::inRange(0, 100) / 100.0 * days / n;
        l.End = std::min(500.0, l.Start + *rc::gen::inRange(1, 100) / 100.0 * days / n);
        t = l.End + 0.001;
        l.Start = std::round(l.Start * 1e4) / 1e4;
        l.End = std::round(l.End * 1e4) / 1e4;
        l.Mass = *rc::gen::element(0.001, 0.01, 0.1);
        stretch(l);
        route->push_back(l);
      }
    }
  if (*rc::gen::weightedElement<bool>({{3, false}, {1, true}})) {
    c.MacroStart = *rc::gen::inRange(0, 5) / 10.0;
    const int n = *rc::gen::inRange(1, 4);
    for (int k = 0; k < n; ++k) c.Macro.push_back({k, *rc::gen::element(0.0001, 0.001, 0.01)});
  }
}

inline void DrawSignal(TCase& c) {
  if (c.ByHand && *rc::gen::arbitrary<bool>()) {
    // Output at every step, ended between its last two output steps.
    c.OneShort = true;
    c.Refused = false;
    c.Step = std::max(c.Step, 87.0);  // an interval of at least 0.001 d
    while (c.Step > 3600) c.Step /= 2;  // a step the default flow keeps positive
    c.Interval = c.Step / 86400;
    c.Total = std::min(c.Total, 200 * c.Step);
    return;
  }
  if (c.ByHand) {
    c.Refused = false;
    // By hand no status tells that the run stopped: the signal comes after
    // the console said the first or second day was simulated, two days or
    // more before the end (the console says so only with steps that divide
    // a day).
    static const std::vector<double> divisors = DayDivisors();
    std::vector<double> fit;
    for (double d : divisors)
      if (d >= 864) fit.push_back(d);
    c.Step = *rc::gen::elementOf(fit);
    c.StopAfterDays = *rc::gen::inRange(1, 3);
    c.Total = (c.StopAfterDays + *rc::gen::inRange(2, 4)) * 86400.0 + *rc::gen::inRange(0, 3) * 0.37 * c.Step;
    c.Interval = std::max(c.Interval, std::ceil(c.Step / 86.4) / 1000);
    c.Interval = std::min(c.Interval, 0.5);
    return;
  }
  // Through RUN.BAT the recorded status tells: anywhere in the run, or as
  // it writes its files out at the end, after its last output time.
  c.Late = *rc::gen::weightedElement<bool>({{2, false}, {1, true}});
  c.SignalSlices = *rc::gen::inRange(0, *rc::gen::element(30, 300, 3000));
}

// The geometry, names and switches of a case.
inline void DrawLayout(TCase& c) {
  c.Scenario = *rc::gen::weightedOneOf<std::string>(
      {{5, rc::gen::elementOf(kNames)},
       {1, rc::gen::map(rc::gen::inRange(0, 4), [](int d) {
          return std::string(files::LongestFolderName() - static_cast<std::size_t>(d), 'L');
        })}});
  c.Pesticide = *rc::gen::elementOf(kNames);
  if (c.Pesticide == c.Scenario) c.Pesticide += " p";
  if (c.Scenario.size() + 1 + c.Pesticide.size() > 255) c.Pesticide = "P";
  if (c.Long) {
    c.Segments = *rc::gen::inRange(1, 3);
    c.Layers = 1;
  } else {
    c.Segments = *rc::gen::inRange(1, 11);
    c.FrontBuffer = *rc::gen::inRange(0, 3);
    c.EndBuffer = *rc::gen::inRange(0, 3);
    c.Layers = *rc::gen::inRange(1, 5);
    c.LowerBuffer = *rc::gen::inRange(0, 3);
  }
  const int selected = *rc::gen::inRange(1, std::min(9, c.Segments) + 1);
  std::set<int> chosen;
  while (static_cast<int>(chosen.size()) < selected) chosen.insert(*rc::gen::inRange(1, c.Segments + 1));
  c.Selected.assign(chosen.begin(), chosen.end());
}

inline void DrawSwitches(TCase& c) {
  for (bool& b : c.Switch) b = *rc::gen::arbitrary<bool>();
  // The echo is on in most runs users make.
  c.Switch[0] = *rc::gen::weightedElement<bool>({{3, true}, {1, false}});
}

// One run of a kind, in a layout drawn already (a re-run's second run keeps
// the first one's layout).
// `handWeight`: how many times in three a run is made by hand.
inline void DrawRun(TCase& c, TKind kind, int handWeight = 1) {
  c.Kind = kind;
  DrawSwitches(c);
  DrawTimes(c, kind == TKind::Finished || kind == TKind::Damaged || kind == TKind::ReadWhileWritten
                   ? 3600
                   : 7200);
  switch (kind) {
    case TKind::ReadWhileWritten: c.ByHand = true; break;
    default:
      c.ByHand = c.Long ? false
                        : *rc::gen::weightedElement<bool>({{3 - handWeight, false}, {handWeight, true}});
  }
  if (c.Refused) c.ByHand = true;
  if (kind == TKind::StoppedFromOutside) DrawSignal(c);
  if ((kind == TKind::StoppedByModel || kind == TKind::StoppedInSediment) && c.ByHand) {
    // The model stops a run after at most 50 steps (50 breaches, one a step
    // or more): by hand, where no status tells, the run is set to at least
    // 100 steps with output at most 10 steps apart, so that its files end
    // short of the last output time.
    c.Refused = false;
    c.Step = std::max(c.Step, 180.0);
    c.Interval = std::max(0.001, std::floor(*rc::gen::inRange(1, 11) * c.Step / 86.4) / 1000);
    if (c.Interval * 86400 < c.Step) c.Interval = std::ceil(c.Step / 86.4) / 1000;
    c.Total = std::max(c.Total, 100 * c.Step + *rc::gen::inRange(0, 50) * c.Step);
  }
  c.SegmentLength = std::max(2.0, std::ceil(c.Step / 900));
  DrawLoadings(c);
  if (kind == TKind::InputError) {
    c.Fault = *rc::gen::inRange(0, static_cast<int>(std::size(kFaults)));
    c.Drainage.clear();
    c.Runoff.clear();
    c.Macro.clear();
  }
  // By hand, where no status tells, a damaged file is told from a stop by
  // the run's other files reaching its end (with the echo, its times): the
  // distribution file is on.
  if (kind == TKind::Damaged && c.ByHand) c.Switch[10] = true;
  if (kind == TKind::Damaged)
    c.Damage = *rc::gen::element(TDamage::InsideLine, TDamage::AtLineEnd, TDamage::AtBlockStart,
                                 TDamage::NoNumber, TDamage::LastLine);
  if (kind == TKind::StoppedByModel || kind == TKind::StoppedInSediment ||
      kind == TKind::StoppedFromOutside)
    c.CutWhereStopped = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
  if (kind == TKind::ReadWhileWritten) {
    c.BeforeResults = *rc::gen::weightedElement<bool>({{2, true}, {1, false}});
    if (!c.BeforeResults) {
      // Output enough to fill the kernel's 1 MiB buffer of wlsoco.out
      // well before the end: ten segments, output at every step, 900 steps;
      // one sediment layer to keep it short.
      c.Segments = 10;
      c.FrontBuffer = c.EndBuffer = c.LowerBuffer = 0;
      c.Layers = 1;
      c.Refused = false;
      c.Step = std::max(c.Step, 87.0);
      c.Interval = std::ceil(c.Step / 86.4) / 1000;
      c.Total = 900 * c.Step;
      c.Drainage.clear();
      c.Runoff.clear();
      c.Macro.clear();
      c.SignalSlices = *rc::gen::inRange(0, 30);
    }
  }
}

inline TCase GenerateCase(const std::vector<TKind>& kinds) {
  TCase c;
  const TKind kind = *rc::gen::elementOf(kinds);
  // Long runs cost seconds each on a sanitizer build: a few percent of the
  // finished runs.
  c.Long = kind == TKind::Finished && *rc::gen::weightedElement<bool>({{39, false}, {1, true}});
  DrawLayout(c);
  if (kind == TKind::ReRun) {
    // The first run finishes or stops; the second, right after it, has
    // other switches and times, and finishes, stops or is damaged.
    DrawRun(c, *rc::gen::element(TKind::Finished, TKind::Finished, TKind::StoppedByModel));
    c.Kind = TKind::ReRun;
    // The first run only leaves its files: a short one.
    c.Total = std::min(c.Total, std::max(8640.0, 100 * c.Step));
    auto then = std::make_shared<TCase>(c);
    then->Drift.clear();
    then->Drainage.clear();
    then->Runoff.clear();
    then->Macro.clear();
    then->Refused = false;
    const TKind second = *rc::gen::element(TKind::Finished, TKind::Finished, TKind::StoppedByModel,
                                           TKind::StoppedFromOutside, TKind::Damaged);
    DrawRun(*then, second, second == TKind::StoppedFromOutside ? 1 : 2);
    c.Then = then;
  } else {
    DrawRun(c, kind);
  }
  c.Windows = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
  // Re-runs make two runs; a run read while written is read twice.
  if (kind == TKind::ReRun || kind == TKind::ReadWhileWritten)
    c.Windows = *rc::gen::weightedElement<bool>({{4, false}, {1, true}});
  return c;
}

// The scenario and pesticide of a run in the model, through its setters.
inline void Fill(fe::TKirmelData& data, const TCase& c) {
  data.SetScenarioName(c.Scenario);
  data.SetPesticideName(c.Pesticide);
  fe::TDitch& ditch = data.Ditch();
  ditch.ClearNodes();
  for (int i = 1; i <= c.Segments; ++i)
    ditch.AddNode(std::make_unique<fe::TDitchNode>(
        std::find(c.Selected.begin(), c.Selected.end(), i) != c.Selected.end(), c.SegmentLength,
        i == 1 ? 5 : 0));
  ditch.SetLength(c.SegmentLength * c.Segments);
  for (int i = 0; i < c.FrontBuffer; ++i)
    ditch.AddFrontBufferNode(std::make_unique<fe::TDitchNode>(i == 0, c.SegmentLength, 0));
  ditch.SetFrontBufferLength(c.SegmentLength * c.FrontBuffer);
  for (int i = 0; i < c.EndBuffer; ++i)
    ditch.AddEndBufferNode(std::make_unique<fe::TDitchNode>(i == 0, c.SegmentLength, 0));
  ditch.SetEndBufferLength(c.SegmentLength * c.EndBuffer);
  ditch.Timestep().SetTime(0, 0, 0, c.Step);

  fe::TSediment& sediment = data.Sediment();
  sediment.ClearNodes();
  const bool breakSediment = c.Kind == TKind::StoppedInSediment;
  // Without dispersion or much diffusion, a seepage flow through thin
  // layers breaks the sediment's positivity conditions at every step.
  const double thickness = breakSediment ? 0.001 : 0.01;
  for (int i = 0; i < c.Layers; ++i)
    sediment.AddNode(std::make_unique<fe::TSedimentNode>(thickness, 0, 800, 0.6, 0.6, 0.09));
  sediment.SetSedimentLength(thickness * c.Layers);
  for (int i = 0; i < c.LowerBuffer; ++i)
    sediment.AddEndBufferNode(std::make_unique<fe::TSedimentNode>(0.02, 0, 800, 0.6, 0.6, 0.09));
  sediment.SetEndBufferLength(0.02 * c.LowerBuffer);
  data.SetKTop(1);
  if (breakSediment) {
    sediment.SetDispersionLength(0);
    data.Hydrology().SetSeepage(10);
    data.Solids().SetDiffusionCoefficient(1);
  }

  data.SetOutputTimestep(c.Interval);
  fe::TTimestep total;
  total.SetTime(0, 0, 0, c.Total);
  RC_ASSERT(data.SetTotalTime(total));
  fe::TDrift& drift = data.Drift();
  drift.SetEnabled(!c.Drift.empty());
  if (!c.Drift.empty()) {
    drift.Loadings().Clear();
    for (const TLoad& l : c.Drift) {
      auto e = std::make_unique<fe::TDriftEntry>();
      e->SetEntryTime(l.Start);
      e->SetMass(l.Mass);
      e->SetStartPos(l.From);
      e->SetEndPos(l.To);
      drift.Loadings().Add(std::move(e));
    }
  }
  if (c.Kind == TKind::StoppedByModel) {
    // A fast flow with little dispersion breaks the water layer's
    // positivity conditions at every step.
    data.Hydrology().SetFlowVelocity(5000);
    data.Hydrology().SetDispersionCoefficient(1);
  }
}

// ---- by hand ----

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline std::string Number(double v) {
  std::ostringstream s;
  s.precision(10);
  s << std::showpoint << v;
  std::string t = s.str();
  // "0.5000000000" -> "0.5"
  if (t.find('.') != std::string::npos && t.find('e') == std::string::npos)
    while (t.size() > 2 && t.back() == '0' && t[t.size() - 2] != '.') t.pop_back();
  return t;
}

// Replaces the line of `key` in a saved input file by `line` (a fault), or
// appends `line` when `key` is empty.
inline void EditInput(const std::string& path, const std::string& key, const std::string& line) {
  std::string text = readFile(path);
  RC_ASSERT(!text.empty());
  if (key.empty()) {
    text += line + "\r\n";
  } else {
    const std::string at = "  " + key + " = ";
    const std::size_t start = text.find(at);
    RC_ASSERT(start != std::string::npos);
    const std::size_t end = text.find('\n', start);
    text.replace(start, end - start, line + "\r");
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Types the loadings the front end does not keep into the saved SL.INP:
// drainage and runoff entries and the drainage model's file, which is
// written into `root`.
inline void TypeLoadings(const TCase& c, const std::string& slinp, const std::string& root) {
  std::string text = readFile(slinp);
  const auto set = [&text](const std::string& key, int v) {
    const std::size_t at = text.find("  " + key + " = ");
    RC_ASSERT(at != std::string::npos);
    text[at + key.size() + 5] = static_cast<char>('0' + v);
  };
  const auto list = [](const std::string& name, const std::vector<TLoad>& loads, auto field) {
    std::string l = "  ";
    l += name;
    l += " =";
    for (const TLoad& x : loads) {
      l += ' ';
      l += Number(field(x));
    }
    l += "\r\n";
    return l;
  };
  for (int route = 0; route < 2; ++route) {
    const std::vector<TLoad>& loads = route == 0 ? c.Drainage : c.Runoff;
    if (loads.empty()) continue;
    const std::string k = route == 0 ? "slud" : "slur";
    set("op_" + k, 1);
    text += "  nt" + k + " = " + std::to_string(loads.size()) + "\r\n";
    text += list("stt" + k, loads, [](const TLoad& x) { return x.Start; });
    text += list("ent" + k, loads, [](const TLoad& x) { return x.End; });
    text += list("m" + k, loads, [](const TLoad& x) { return x.Mass; });
    text += list("stx" + k, loads, [](const TLoad& x) { return x.From; });
    text += list("enx" + k, loads, [](const TLoad& x) { return x.To; });
  }
  if (!c.Macro.empty()) {
    const std::string file = root + "/drainage.txt";
    std::string m = "heading of the drainage model's output\n";
    for (const auto& [day, rate] : c.Macro) {
      char rec[96];
      std::snprintf(rec, sizeof rec, "  %3d%60s%8.5f\n", day, "", rate);
      m += rec;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << m;
    set("op_slmd", 1);
    text += "  op1_slmd = 2\r\n  fnslmdinp = '" + file + "'\r\n  sttmd = " + Number(c.MacroStart) +
            "\r\n  stxslmd = 0.\r\n  enxslmd = " + Number(c.SegmentLength * c.Segments) + "\r\n  op2_slmd = 0\r\n";
  }
  std::ofstream(slinp, std::ios::binary | std::ios::trunc) << text;
}

// Starts KIRMEL_12 FILES.INP in `dir`, as a user does in a terminal: its
// console goes to `log`, its input is empty.
inline pid_t StartByHand(const std::string& dir, const std::string& log) {
  const std::string exe = std::string(KIRMEL_BINARY_DIR) + "/" + fe::kKernelName;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A process group of its own: when the test's group is orphaned (its
    // shell ended), the system would continue a kernel held stopped in it.
    ::setpgid(0, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(exe.c_str(), exe.c_str(), "FILES.INP", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// ---- what the kernel wrote ----

// The output times a file holds whole: its complete time blocks (`rows`
// rows of one step each; 1 for files of one row a time), each by the first
// token (time, d) and the last (step) of its rows.  Reading stops at the
// first line that is not a whole row like the first one (a cut, a table of
// another shape).
struct TFileTimes {
  std::vector<double> Times;
  std::vector<long> Steps;
  std::size_t Lines = 0;  // lines of the file, counted by their ends
  bool Empty() const { return Times.empty(); }
  std::optional<double> Last() const {
    if (Times.empty()) return std::nullopt;
    return Times.back();
  }
};

inline std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> t;
  std::istringstream s(line);
  for (std::string w; s >> w;) t.push_back(w);
  return t;
}

inline bool IsDataLine(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line[first] != '*';
}

inline TFileTimes RawTimes(const std::string& text, int rows) {
  TFileTimes f;
  f.Lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::size_t width = 0;
  std::size_t rowLength = 0;  // of the data lines: their columns have fixed widths
  std::string blockStep;
  int inBlock = 0;
  double blockTime = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // A last line without its end is a row only when it is as long as the
    // rows before it: every column whole, only the line end to come.
    if (end == std::string::npos && (rowLength == 0 || text.size() - start < rowLength)) break;
    const std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!IsDataLine(line)) {
      if (width != 0) break;
      continue;
    }
    const std::vector<std::string> t = Tokens(line);
    if (width == 0) {
      width = t.size();
      rowLength = line.size();
    }
    if (t.size() != width || t.size() < 2) break;
    double time = 0;
    long step = 0;
    const auto a = std::from_chars(t.front().data(), t.front().data() + t.front().size(), time);
    const auto b = std::from_chars(t.back().data(), t.back().data() + t.back().size(), step);
    if (a.ec != std::errc() || b.ec != std::errc() || a.ptr != t.front().data() + t.front().size() ||
        b.ptr != t.back().data() + t.back().size())
      break;
    if (inBlock > 0 && t.back() != blockStep) inBlock = 0;
    if (inBlock == 0) {
      blockStep = t.back();
      blockTime = time;
    }
    if (++inBlock == rows) {
      f.Times.push_back(blockTime);
      f.Steps.push_back(step);
      inBlock = 0;
    }
  }
  return f;
}

// Rows a time block of `name` has in a case's layout.
inline int RowsPerBlock(const TCase& c, const std::string& name) {
  if (name == "wlsoco.out") return c.FrontBuffer + c.Segments + c.EndBuffer;
  if (name.rfind("wbsco", 0) == 0) return c.Layers + c.LowerBuffer + 1;
  return 1;
}

// The time-series files the viewer reads, by name.
inline bool IsResultFile(const std::string& name) {
  const auto tail = [&](std::size_t n) {
    return name.size() == n && name.substr(name.size() - 4) == ".out";
  };
  // ec###.out and db###.out: 9 characters; wbsco###.out: 12.
  return name == "wlsoco.out" || name == "dbdit.out" || name == "wlmb.out" || name == "wbmball.out" ||
         (tail(9) && (name.rfind("ec", 0) == 0 || name.rfind("db", 0) == 0)) ||
         (tail(12) && name.rfind("wbsco", 0) == 0);
}

// Every time-series file the kernel writes: those the viewer reads, and the
// mass balances of single nodes (wlmb###.out, wbmb###.out), which tell
// how far a run got as well.
inline bool IsTimeSeriesFile(const std::string& name) {
  const bool node = name.size() == 11 && name.substr(7) == ".out" &&
                    (name.rfind("wlmb", 0) == 0 || name.rfind("wbmb", 0) == 0) &&
                    std::isdigit(static_cast<unsigned char>(name[4])) &&
                    std::isdigit(static_cast<unsigned char>(name[5])) &&
                    std::isdigit(static_cast<unsigned char>(name[6]));
  return node || IsResultFile(name);
}

// The modification time of a file in nanoseconds; 0 when there is none.
inline long long Stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace kirmel::test::generated
