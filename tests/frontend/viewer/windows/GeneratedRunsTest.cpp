// Property tests of the results viewer on real kernel runs.
//
// Each case is a run users make (GeneratedRuns.h): a scenario and a
// pesticide made through the model's setters and saved by the front end's
// writer, run through RUN.BAT or by hand, with steps from 60 s to 7200 s,
// intervals typed in days, totals that are no whole number of either, now
// and then hundreds of days; with loadings; finished, stopped by the model
// in the water layer or the sediment, ended by a signal, stopped while
// reading a faulty input, run again in the same folder with other switches
// and times, read while the kernel is held, or damaged afterwards.  The
// readers, the four comparisons and the five graph windows must then tell
// the run as it is and draw it as the kernel wrote it: the output times of
// this run's own files and nothing past their end, nothing of an earlier
// run, one notice for a stopped run or one still being written, a damaged
// file named with its line.
//
// A fixed number of cases keeps CI short: RC_PARAMS set in the environment
// replaces it ("max_success=1000" for more cases, "seed=N" to replay a
// failure with the seed RapidCheck printed).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QApplication>

#include "frontend/viewer/Comparison.h"
#include "frontend/viewer/DB.h"
#include "frontend/viewer/EC.h"
#include "frontend/viewer/GraphChoices.h"
#include "frontend/viewer/INPUT.h"
#include "frontend/viewer/OutputCache.h"
#include "frontend/viewer/RunEnd.h"
#include "frontend/viewer/WBMBALL.h"
#include "frontend/viewer/WBSCO.h"
#include "frontend/viewer/WLMB.h"
#include "frontend/viewer/WLSOCO.h"
#include "frontend/viewer/windows/ChartPanel.h"
#include "frontend/viewer/windows/ConcentrationGraph.h"
#include "frontend/viewer/windows/ConcentrationTimeGraph.h"
#include "frontend/viewer/windows/DistributionGraph.h"
#include "frontend/viewer/windows/GraphMenu.h"
#include "frontend/viewer/windows/MassBalanceForms.h"
#include "platform/Launcher.h"
#include "qtcommon/ScriptedDialogsFixture.h"
#include "qtcommon/Widgets.h"
#include "GeneratedRuns.h"

namespace kirmel::test {
namespace {

using namespace generated;

// The number of cases CI runs, unless RC_PARAMS says otherwise; set before
// RapidCheck reads its configuration.  The kernel steps its sediment
// columns on one thread: the machine is shared.
const bool kDefaults = [] {
  setenv("RC_PARAMS", "max_success=40", 0);
  setenv("KIRMEL_THREADS", "1", 0);
  return true;
}();

// What a case did and what the viewer said: RapidCheck's log of the
// counterexample, and the standard error of the first run that failed (a
// run stopped from outside depends on when the signal came, so the replay
// that prints the counterexample may not fail the same way).
std::ostringstream& Note() {
  static std::ostringstream notes;
  return notes;
}
std::string TakeNotes() {
  const std::string text = Note().str();
  Note().str("");
  return text;
}

std::string Show(const std::vector<double>& v) {
  std::string s;
  const std::size_t n = v.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (n > 12 && k == 5) {
      s += "... ";
      k = n - 5;
    }
    s += fe::FormatGeneral(v[k], '.') + " ";
  }
  return s + "(" + std::to_string(n) + ")";
}

// ---- the run ----

// The kernel that the script `script` runs (the script starts it as its
// child); 0 while there is none.
pid_t KernelOf(int script) {
  std::ostringstream children, name;
  children << "/proc/" << script << "/task/" << script << "/children";
  name << '(' << fe::kKernelName << ')';
  std::istringstream list(readFile(children.str()));
  for (pid_t pid; list >> pid;) {
    std::ostringstream stat;
    stat << "/proc/" << pid << "/stat";
    if (Contains(readFile(stat.str()), name.str())) return pid;
  }
  return 0;
}

// Holds a kernel stopped (SIGSTOP) and lets it run in short slices, so that
// a signal comes where the case wants it, also from a fast build; lets it
// go on when it goes out of scope.
class TKernelThrottle {
 public:
  ~TKernelThrottle() { Release(); }
  bool Holds() const { return pid_ != 0; }
  void Hold(pid_t pid) {
    pid_ = pid;
    ::kill(pid_, SIGSTOP);
  }
  // Lets the kernel run for a moment, then stops it again.
  void Slice(unsigned long us = 200) {
    ::kill(pid_, SIGCONT);
    QThread::usleep(us);
    ::kill(pid_, SIGSTOP);
  }
  // Sends it `sig` and lets it run on.
  void Send(int sig) {
    ::kill(pid_, sig);
    Release();
  }
  void Release() {
    if (pid_) ::kill(pid_, SIGCONT);
    pid_ = 0;
  }
  // The kernel ended: nothing more to send it.
  void Forget() { pid_ = 0; }
  // Waits until the held kernel has stopped (a stop signal takes effect a
  // moment after it is sent); false when it is ending instead.
  bool Stopped() const {
    const std::string stat = "/proc/" + std::to_string(pid_) + "/stat";
    while (true) {
      const std::string text = readFile(stat);
      const std::size_t name = text.rfind(')');
      if (name == std::string::npos || name + 2 >= text.size()) return false;
      const char state = text[name + 2];
      if (state == 'T' || state == 't') return true;
      if (state == 'Z' || state == 'X') return false;
      QThread::usleep(100);
    }
  }

 private:
  pid_t pid_ = 0;
};

// A scratch root holding the scenario, the pesticide and the run of one
// case, and what is known of the run the viewer is to tell.
struct TRun {
  TempDir root;
  std::string dir;                // the run directory
  std::optional<int> status;      // what RUN.BAT recorded for this run
  int exit = 0;                   // how the kernel of this run ended
  bool byHand = false;
  std::string handLog;            // the console of a run by hand
  pid_t handPid = 0;              // a run by hand still held
  TKernelThrottle held;           // the kernel of a run read while written
  std::set<std::string> stale;    // files of an earlier run this run did not write
  std::string damaged;            // the damaged file's path
  long damagedLine = 0;
  std::string cut;                // a stopped run's file cut where it stopped
  std::map<std::string, TFileTimes> truth;  // this run's files, by name
  long long since = 0;            // this run started after every file of an earlier one
  bool echoReachesLoadings = false;         // of a run stopped in its input

  TRun() = default;
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;
  // A kernel run by hand that is still there (held, or a case that failed)
  // is ended before its folder goes.
  ~TRun() { EndByHand(); }
  void EndByHand() {
    if (handPid == 0) return;
    held.Forget();
    ::kill(handPid, SIGKILL);
    int st = 0;
    ::waitpid(handPid, &st, 0);
    handPid = 0;
  }
};

int ExitOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Whether the kernel of this run has started: message.out is its own.
bool Started(const TRun& run) {
  const long long stamp = Stamp(run.dir + "/message.out");
  return stamp != 0 && stamp >= run.since;
}

// The console lines "Time simulated:" of this run so far.
std::size_t DaysSimulated(const TRun& run) {
  const std::string console = readFile(run.byHand ? run.handLog : run.dir + "/" + fe::kRunLogName);
  std::size_t n = 0;
  for (std::size_t at = console.find("Time simulated:"); at != std::string::npos;
       at = console.find("Time simulated:", at + 1))
    ++n;
  return n;
}

// Writes a run of the case through the editor as the main window does
// before a run; types what the front end does not keep into the saved
// files; runs it through RUN.BAT or by hand and waits for its end, sending
// a signal where the case wants one, or holds the kernel for reading.
void RunOnce(const TCase& c, TRun& run) {
  for (const char* sub : {"SCENARIOS", "PESTICIDES", "RUNS", "GUI"})
    fs::create_directories(run.root.path() / sub);
  std::vector<std::string> messages;
  fe::TKirmelEditor::TEnvironment env;
  env.Root = run.root.str();
  env.DecimalSeparator = '.';
  env.Date = [] { return std::string("12-12-2026"); };
  env.DateTime = [] { return std::string("12-12-2026 12:00:00"); };
  env.Messages = [&messages](const std::string& m) { messages.push_back(m); };
  fe::TKirmelEditor editor(env);
  Fill(editor.Data(), c);
  fe::TSettings& settings = editor.Settings();
  for (int n = 0; n < 11; ++n) settings.*(kSwitches[n].Flag) = c.Switch[n];
  settings.ExecDir = KIRMEL_BINARY_DIR;
  RC_ASSERT(fe::NewNameProblem(c.Scenario, "scenario") == "");
  RC_ASSERT(fe::NewNameProblem(c.Pesticide, "pesticide") == "");
  const std::string problem = fe::RunProblem(editor, true);
  Note() << "run check: " << (problem.empty() ? "passed" : problem) << "\n";
  RC_ASSERT(problem.empty() != c.Refused);
  editor.SaveScenario();
  editor.SavePesticide();
  settings.RunDir = settings.RunPath = settings.RunDirOf(c.Scenario, c.Pesticide);
  fs::create_directories(settings.RunDir);
  editor.WriteFilesInp();
  run.dir = settings.RunDir;
  const std::string scenario = run.root.str() + "/SCENARIOS/" + c.Scenario + "/";
  const std::string pesticide = run.root.str() + "/PESTICIDES/" + c.Pesticide + "/";
  if (c.HandLoadings()) TypeLoadings(c, scenario + "SL.INP", run.root.str());
  if (c.Fault >= 0) {
    const TFault& f = kFaults[c.Fault];
    EditInput((std::string(f.File) == "SU.INP" ? pesticide : scenario) + f.File, f.Key, f.Line);
    run.echoReachesLoadings = f.EchoReachesLoadings;
  }
  run.byHand = c.ByHand;
  run.status.reset();

  std::unique_ptr<fe::TStartedRun> started;
  if (c.ByHand) {
    run.handLog = run.root.str() + "/console.txt";
    run.handPid = StartByHand(run.dir, run.handLog);
    RC_ASSERT(run.handPid > 0);
  } else {
    started = editor.RunSimulation();
    RC_ASSERT(started != nullptr);
  }
  RC_ASSERT(messages.empty());

  bool signal = c.Kind == TKind::StoppedFromOutside && !c.OneShort;
  bool hold = c.Kind == TKind::ReadWhileWritten;
  int slices = c.SignalSlices;
  int exitStatus = -1;
  TKernelThrottle& kernel = run.held;
  const auto running = [&] {
    if (!c.ByHand) {
      if (started->Poll() == fe::TStartedRun::TState::Running) return true;
    } else {
      int st = 0;
      if (::waitpid(run.handPid, &st, WNOHANG) != run.handPid) return true;
      exitStatus = ExitOf(st);
      run.handPid = 0;
    }
    kernel.Forget();
    return false;
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (running()) {
    RC_ASSERT(std::chrono::steady_clock::now() < give_up);
    if (!signal && !hold) {
      QThread::usleep(500);
    } else if (!kernel.Holds()) {
      if (const pid_t pid = c.ByHand ? run.handPid : KernelOf(started->Pid())) kernel.Hold(pid);
    } else if (!Started(run)) {
      kernel.Slice();
    } else if (signal) {
      // The kernel's files fill 1 MiB buffers: most appear as it ends.
      const bool now = c.ByHand ? DaysSimulated(run) > static_cast<std::size_t>(c.StopAfterDays)
                       : c.Late ? fs::exists(run.dir + "/wlsoco.out") &&
                                      fs::file_size(run.dir + "/wlsoco.out") > 0
                                : slices-- <= 0;
      if (now) {
        kernel.Send(SIGTERM);
        signal = false;
      } else {
        // By hand in short slices: the console tells each day, a fast
        // kernel simulates one in less than a millisecond.
        kernel.Slice(c.ByHand ? 20 : 200);
      }
    } else if (c.BeforeResults ? !fs::exists(run.dir + "/wlsoco.out")
                               : fs::exists(run.dir + "/wlsoco.out") &&
                                     fs::file_size(run.dir + "/wlsoco.out") > 0 && slices-- <= 0) {
      // Read while written: before its first output, or some slices after
      // the kernel first wrote a part of wlsoco.out; held, the judge reads
      // it now.  A kernel that ended in its last slice is a run that
      // finished (or stopped) by hand: the loop waits for its end.
      if (kernel.Stopped()) return;
    } else {
      kernel.Slice(c.BeforeResults ? 200 : 2000);
    }
  }
  if (c.ByHand) {
    run.exit = exitStatus;
    // A signal by hand that came a day or more late may have met a run at
    // its end: nothing would tell it from a finished one.
    if (c.Kind == TKind::StoppedFromOutside && !c.OneShort &&
        DaysSimulated(run) > static_cast<std::size_t>(c.StopAfterDays) + 1)
      RC_DISCARD("the signal by hand came a day late");
  } else {
    const std::string status = readFile(run.dir + "/" + fe::kStatusFile);
    RC_ASSERT(status != "");
    run.status = std::stoi(status.substr(0, status.find('\n')));
    run.exit = *run.status;
  }
  // A signal before the first results may come in the input or after its
  // last part, the loadings, in the initial calculations: the echo the
  // kernel left tells which.
  if (c.Kind == TKind::StoppedFromOutside)
    run.echoReachesLoadings =
        readFile(run.dir + "/input.out").find(" All input from subroutine slin:") !=
        std::string::npos;
}

// The files of the run folder that no run of the case since `since` wrote.
std::set<std::string> Unwritten(const std::string& dir, long long since) {
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if ((IsResultFile(name) || name == "input.out") && Stamp(e.path().string()) < since)
      files.insert(name);
  }
  return files;
}

// What this run's files hold, read raw.
void TakeTruth(const TCase& c, TRun& run) {
  run.truth.clear();
  for (const auto& e : fs::directory_iterator(run.dir)) {
    const std::string name = e.path().filename().string();
    if (!IsResultFile(name) || run.stale.count(name)) continue;
    run.truth[name] = RawTimes(readFile(e.path().string()), RowsPerBlock(c, name));
  }
}

// ---- damage ----

// The data lines of a text: start and length.
std::vector<std::pair<std::size_t, std::size_t>> DataLines(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (IsDataLine(text.substr(start, end - start))) lines.push_back({start, end - start});
    start = end + 1;
  }
  return lines;
}

long LineAt(const std::string& text, std::size_t at) {
  return std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
}

// Damages one result file of a finished run as the case says.  The
// exposure files are damaged in their table of maxima, which is what the
// viewer reads of them.
void Damage(const TCase& c, TRun& run) {
  std::vector<std::string> files;
  for (const auto& [name, times] : run.truth) files.push_back(name);
  RC_ASSERT(!files.empty());
  const std::string name = *rc::gen::elementOf(files);
  const std::string path = run.dir + "/" + name;
  const std::string text = readFile(path);
  const auto lines = DataLines(text);
  RC_ASSERT(!lines.empty());
  std::size_t first = 0;
  if (name.rfind("ec", 0) == 0) first = lines.size() >= 4 ? lines.size() - 4 : 0;
  TDamage how = c.Damage;
  const int rows = RowsPerBlock(c, name);
  std::size_t pick = *rc::gen::inRange(first, lines.size());
  if (how == TDamage::LastLine) pick = lines.size() - 1;
  if ((how == TDamage::AtLineEnd || how == TDamage::AtBlockStart) && lines.size() - first < 2)
    how = TDamage::InsideLine;
  if (how == TDamage::AtLineEnd) pick = *rc::gen::inRange(first, lines.size() - 1);
  if (how == TDamage::AtBlockStart) {
    // Before the first row of a time block other than the first.
    const std::size_t blocks = (lines.size() - first) / static_cast<std::size_t>(rows);
    if (blocks < 2) {
      how = TDamage::AtLineEnd;
      pick = *rc::gen::inRange(first, lines.size() - 1);
    } else {
      pick = first + *rc::gen::inRange<std::size_t>(1, blocks) * static_cast<std::size_t>(rows) - 1;
    }
  }
  const auto [start, length] = lines[pick];
  run.damaged = path;
  std::string damaged;
  if (how == TDamage::AtLineEnd || how == TDamage::AtBlockStart) {
    // Cut cleanly after the line: the file's last line is the one named.
    damaged = text.substr(0, start + length + 1);
    run.damagedLine = LineAt(text, start);
  } else if (how == TDamage::InsideLine ||
             (how == TDamage::LastLine && *rc::gen::arbitrary<bool>())) {
    damaged = text.substr(0, start + *rc::gen::inRange<std::size_t>(1, length));
    run.damagedLine = LineAt(text, start);
  } else {
    damaged = text;
    const std::size_t token = text.find_first_not_of(' ', start);
    damaged[token] = '\xFF';
    if (token + 1 < start + length && damaged[token + 1] != ' ') damaged[token + 1] = 'x';
    run.damagedLine = LineAt(text, start);
  }
  Note() << "damaged " << path << " (" << DamageName(how) << ") at line " << run.damagedLine << "\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
}

// Cuts a stopped run's wlsoco.out or sediment file at a line end inside its
// last time block, as a kill during a write leaves it.
void CutWhereStopped(const TCase& c, TRun& run) {
  std::vector<std::string> files;
  for (const auto& [name, times] : run.truth)
    if (RowsPerBlock(c, name) > 1) files.push_back(name);
  if (files.empty()) return;
  const std::string name = *rc::gen::elementOf(files);
  const std::string path = run.dir + "/" + name;
  const std::string text = readFile(path);
  const auto lines = DataLines(text);
  const std::size_t rows = static_cast<std::size_t>(RowsPerBlock(c, name));
  if (lines.size() < rows + 1) return;
  // Keep 1 .. rows - 1 rows of the last block whole.
  const std::size_t lastStart = (lines.size() - 1) / rows * rows;
  const std::size_t keep = lastStart + *rc::gen::inRange<std::size_t>(0, rows - 1);
  const auto [start, length] = lines[keep];
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, start + length + 1);
  run.cut = path;
  Note() << "cut " << path << " after line " << LineAt(text, start) << "\n";
}

// Cuts every time-series file of a finished run (the node mass balances too)
// back by its last output time, at the start of the first line of that
// step: what a kill between
// the last two output steps leaves (the exposure files without their table
// of maxima, which the kernel writes at the end).
void CutLastOutput(TRun& run) {
  const TFileTimes& wl = run.truth.at("wlsoco.out");
  RC_ASSERT(wl.Steps.size() >= 2u);
  const std::string last = std::to_string(wl.Steps.back());
  for (const auto& e : fs::directory_iterator(run.dir)) {
    const std::string name = e.path().filename().string();
    if (!IsTimeSeriesFile(name) || run.stale.count(name)) continue;
    const std::string path = e.path().string();
    const std::string text = readFile(path);
    for (const auto& [start, length] : DataLines(text)) {
      const std::vector<std::string> t = Tokens(text.substr(start, length));
      if (!t.empty() && t.back() == last) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, start);
        break;
      }
    }
  }
  Note() << "cut back by the last output step " << last << "\n";
}

// ---- what the viewer says and draws ----

// Markers of a message that calls a run stopped or unfinished.  ("set to
// simulate" also stands in a damaged file's message.)
bool CallsStopped(const std::string& text) {
  return Contains(text, "did not finish") || Contains(text, "stopped");
}

// What one view of the run (a comparison, a window) said.
struct TSaid {
  std::vector<std::string> Errors, Infos;
  std::string Text() const {
    std::string s;
    for (const auto& e : Errors) s += "error: " + e + "\n";
    for (const auto& i : Infos) s += "information: " + i + "\n";
    return s.empty() ? "nothing\n" : s;
  }
  bool Any(const std::string& part) const {
    for (const auto* texts : {&Errors, &Infos})
      for (const std::string& t : *texts)
        if (Contains(t, part)) return true;
    return false;
  }
};

// The files a view needs, those of every selected subsystem for `perNode`.
struct TView {
  std::string Name;
  std::vector<std::string> Files;
  std::vector<std::string> PerNode;
  bool NeedsEcho = true;
};

// The times a view drew, by the file they come from.
struct TDrawn {
  std::string File;
  std::vector<double> Times;
  bool Whole = false;  // all the output times it can draw (a time series)
};

class TJudge {
 public:
  // Made before any damage.
  TJudge(const TCase& c, const TRun& run)
      : c_(c),
        run_(run),
        stoppedInInput_(!run.held.Holds() &&
                        (!run.truth.count("wlsoco.out") || run.truth.at("wlsoco.out").Empty())) {}

  bool StillWritten() const { return run_.held.Holds(); }
  // The kernel of this run did not reach its time loop: a fault in its input.
  bool StoppedInInput() const { return stoppedInInput_; }
  bool Stopped() const { return !StillWritten() && run_.exit != 0; }

  std::string Node(int i) const { return fe::Format("%.3d", {c_.FrontBuffer + i}, '.'); }
  bool Exists(const std::string& name) const { return fs::exists(run_.dir + "/" + name); }
  bool Stale(const std::string& name) const { return run_.stale.count(name) > 0; }
  std::string Path(const std::string& name) const { return run_.dir + "/" + name; }

  std::vector<std::string> FilesOf(const TView& view) const {
    std::vector<std::string> files = view.Files;
    for (const std::string& f : view.PerNode)
      for (int i : c_.Selected) files.push_back(f + Node(i) + ".out");
    return files;
  }

  // The latest output time the view's own files hold whole.
  std::optional<double> Reached(const TView& view) const {
    std::optional<double> last;
    for (const std::string& f : FilesOf(view)) {
      const auto t = run_.truth.find(f);
      if (t != run_.truth.end() && t->second.Last() && (!last || *t->second.Last() > *last))
        last = t->second.Last();
    }
    return last;
  }

  // Checks one view's messages against the run.
  void Check(const TView& view, const TSaid& said) const {
    Note() << view.Name << " said: " << said.Text();
    for (const auto* texts : {&said.Errors, &said.Infos})
      for (const std::string& text : *texts) RC_ASSERT(!Contains(text, "\xFF"));
    if (StillWritten()) {
      // Only what the kernel has not got to yet; before any result, that
      // there is none yet.  (Its files fill large buffers before they are
      // written: wlsoco.out may be there without a whole output time.)
      if (!Exists("wlsoco.out")) {
        RC_ASSERT(said.Any("has written no results yet"));
        RC_ASSERT(said.Errors.size() + said.Infos.size() == 1u);
        return;
      }
      if (run_.truth.at("wlsoco.out").Empty()) {
        RC_ASSERT(said.Any("has written no results yet") || said.Any("KIRMEL is still writing this run"));
        RC_ASSERT(said.Errors.size() + said.Infos.size() == 1u);
        return;
      }
    } else if (StoppedInInput()) {
      // One message of where the kernel stopped.
      RC_ASSERT(said.Errors.size() + said.Infos.size() == 1u);
      if (!run_.status || !Exists("input.out")) return;
      RC_ASSERT(said.Any(run_.echoReachesLoadings
                             ? "KIRMEL stopped before it wrote any results of this run"
                             : "KIRMEL stopped while reading the input of this run"));
      return;
    }
    // Files switched off, or left by an earlier run: one error, naming one
    // of them (or the damaged file it reads); a file of an earlier run is
    // said to be one.
    std::vector<std::string> problems;
    if (view.NeedsEcho && (!Exists("input.out") || Stale("input.out"))) problems.push_back("input.out");
    for (const std::string& f : FilesOf(view))
      if (!Exists(f) || Stale(f)) problems.push_back(f);
    if (!problems.empty()) {
      RC_ASSERT(said.Errors.size() == 1u);
      const std::string& e = said.Errors[0];
      bool named = false;
      for (const std::string& f : problems)
        if (Contains(e, Path(f))) {
          named = true;
          if (Stale(f)) RC_ASSERT(Contains(e, "from an earlier run"));
          if (f == "input.out") RC_ASSERT(Contains(e, "Echo of input"));
        }
      RC_ASSERT(named || (Reads(view, run_.damaged) &&
                          Contains(e, run_.damaged + ", line " + std::to_string(run_.damagedLine) + ":")));
      RC_ASSERT(said.Infos.size() <= 1u);  // a stop's notice comes first in the error
      if (!Stopped() && !StillWritten()) {
        RC_ASSERT(!CallsStopped(e));
        RC_ASSERT(said.Infos.empty());
      }
      if (problems[0] == "input.out" && !Stale("input.out") && !Stopped() && !StillWritten())
        RC_ASSERT(!Contains(e, ", line "));
      return;
    }
    if (StillWritten()) {
      RC_ASSERT(said.Errors.empty());
      RC_ASSERT(said.Infos.size() == 1u);
      RC_ASSERT(Contains(said.Infos[0], "KIRMEL is still writing this run"));
      return;
    }
    if (!run_.damaged.empty() && !run_.status && !Exists("input.out") && said.Errors.empty() &&
        Reads(view, run_.damaged)) {
      // By hand with the echo off, neither a status nor the run's times
      // tell a file cut short from a run stopped while writing it: the
      // file is named in the stop notice.
      RC_ASSERT(said.Infos.size() == 1u);
      RC_ASSERT(Contains(said.Infos[0], fs::path(run_.damaged).filename().string()));
      return;
    }
    if (!run_.damaged.empty()) {
      // A damaged file is named with its line where the view reads it; the
      // run is never called stopped.
      for (const auto& e : said.Errors) RC_ASSERT(!CallsStopped(e));
      RC_ASSERT(said.Infos.empty());
      if (said.Errors.empty()) {
        RC_ASSERT(!Reads(view, run_.damaged));
      } else {
        RC_ASSERT(said.Errors.size() == 1u);
        RC_ASSERT(Contains(said.Errors[0],
                           run_.damaged + ", line " + std::to_string(run_.damagedLine) + ":"));
      }
      return;
    }
    if (!Stopped()) {
      RC_ASSERT(said.Errors.empty());
      RC_ASSERT(said.Infos.empty());
      return;
    }
    // A stopped run: one notice, as information, naming message.out and
    // the time the view's own files reach; nothing the stop explains as an
    // error.  Without a status or an echo, nothing tells that the run is
    // short of its end.
    RC_ASSERT(said.Errors.empty());
    if (!run_.status && !Exists("input.out")) {
      RC_ASSERT(said.Infos.size() <= 1u);
      return;
    }
    RC_ASSERT(said.Infos.size() == 1u);
    if (fs::exists(Path("message.out")) && fs::file_size(Path("message.out")) > 0)
      RC_ASSERT(Contains(said.Infos[0], Path("message.out")));
    if (const auto reached = Reached(view))
      RC_ASSERT(Contains(said.Infos[0], "end at " + fe::Format("%.2f d", {*reached}, '.')));
  }

  // Checks what a view drew: only output times of this run's own files,
  // nothing past their end; all of them when the view draws a whole time
  // series of a finished run.
  void CheckDrawn(const std::string& view, const std::vector<TDrawn>& drawn) const {
    for (const TDrawn& d : drawn) {
      if (d.Times.empty()) continue;
      Note() << view << " drew from " << d.File << ": " << Show(d.Times) << "\n";
      RC_ASSERT(!Stale(d.File));
      const auto t = run_.truth.find(d.File);
      RC_ASSERT(t != run_.truth.end());
      // A damaged file: what it holds whole before the damage.
      const std::vector<double>& truth = t->second.Times;
      Note() << "  the file holds " << Show(truth) << "\n";
      for (double x : d.Times) {
        const auto near = std::lower_bound(truth.begin(), truth.end(), x - 0.0006);
        RC_ASSERT(near != truth.end());
        RC_ASSERT(std::abs(*near - x) <= 0.0006);
      }
      if (d.Whole && !Stopped() && !StillWritten() && run_.damaged != Path(d.File) && !truth.empty()) {
        RC_ASSERT(std::abs(*std::max_element(d.Times.begin(), d.Times.end()) - truth.back()) <= 0.0006);
        RC_ASSERT(std::abs(*std::min_element(d.Times.begin(), d.Times.end()) - truth.front()) <= 0.0006);
      }
    }
  }

 private:
  bool Reads(const TView& view, const std::string& path) const {
    for (const std::string& f : FilesOf(view))
      if (Path(f) == path) return true;
    return false;
  }

  const TCase& c_;
  const TRun& run_;
  bool stoppedInInput_;
};

// Every reader on this run's files: the output times the kernel wrote,
// each one told apart by its step (steps under 87 s print equal times).
void CheckReaders(const TCase& c, const TRun& run, const TJudge& judge) {
  const auto file = [&](const std::string& name) { return run.dir + "/" + name; };
  std::string said;
  fe::TReadContext quiet([&said](const std::string& m) { said += m + "\n"; }, '.');
  if (fs::exists(file("input.out")) && !run.stale.count("input.out") && !judge.StillWritten() &&
      !judge.StoppedInInput()) {
    fe::TINPUT echo;
    const bool read = echo.ReadFile(file("input.out"), quiet);
    Note() << "input.out: " << said;
    RC_ASSERT(read);
    RC_ASSERT(echo.NumberOfWLSegments() == c.Segments);
    RC_ASSERT(echo.NumberOfFrontBufferSegments() == c.FrontBuffer);
    RC_ASSERT(echo.NumberOfEndBufferSegments() == c.EndBuffer);
    RC_ASSERT(echo.NumberOfSedimentSegments() == c.Layers);
    RC_ASSERT(echo.NumberOfSubsystems() == static_cast<int>(c.Selected.size()));
    for (std::size_t n = 0; n < c.Selected.size(); ++n)
      RC_ASSERT(echo.Subsystems(static_cast<int>(n) + 1) == c.FrontBuffer + c.Selected[n]);
    RC_ASSERT(std::abs(echo.SimulationTime() - c.Total / 86400) < 1e-5 * std::max(1.0, c.Total / 86400));
    RC_ASSERT(std::abs(echo.TimeStep() - c.Step) < 1e-3);
  }
  const bool whole = !judge.Stopped() && !judge.StillWritten();
  for (const auto& [name, truth] : run.truth) {
    if (file(name) == run.damaged) continue;  // judged by the views
    const bool clean = whole && file(name) != run.cut;
    Note() << name << " holds " << Show(truth.Times) << "\n";
    std::vector<double> times;
    std::vector<long> steps;
    std::string error;
    if (name == "wlsoco.out") {
      fe::TWLSOCOList wl;
      RC_ASSERT(wl.ReadFile(file(name), quiet));
      error = wl.ReadError();
      if (wl.NumberOfTimesteps() > 0) RC_ASSERT(wl.RecordsPerTimestep() == RowsPerBlock(c, name));
      for (int k = 1; k <= wl.NumberOfTimesteps(); ++k) {
        const fe::TWLSOCORecord r = wl.GetItem(wl.RecordIndex(k, 1));
        times.push_back(r.Time);
        steps.push_back(r.Timestep);
      }
    } else if (name.rfind("wbsco", 0) == 0) {
      fe::TWBSCOList wb;
      RC_ASSERT(wb.ReadFile(file(name), quiet));
      error = wb.ReadError();
      if (wb.NumberOfTimesteps() > 0) RC_ASSERT(wb.LayersPerTimestep() == c.Layers + c.LowerBuffer);
      for (int k = 1; k <= wb.NumberOfTimesteps(); ++k) {
        const fe::TWBSCORecord r = wb.GetItem(wb.TopIndex(k));
        times.push_back(r.Time);
        steps.push_back(r.Timestep);
      }
    } else if (name.rfind("ec", 0) == 0) {
      if (!clean) continue;
      fe::TECList ec;
      RC_ASSERT(ec.ReadFile(file(name), static_cast<int>(run.truth.at("wlsoco.out").Times.size()), quiet));
      Note() << name << ": " << ec.ReadError() << "\n";
      RC_ASSERT(ec.ReadError() == "");
      RC_ASSERT(ec.Count() == 4);
      continue;
    } else {
      const auto take = [&](const auto& list) {
        error = list.ReadError();
        for (const auto& r : list.Items()) times.push_back(r.Time);
      };
      if (name == "wlmb.out") {
        fe::TWLMBList mb;
        RC_ASSERT(mb.ReadFile(file(name), quiet));
        take(mb);
      } else if (name == "wbmball.out") {
        fe::TWBMBALLList mb;
        RC_ASSERT(mb.ReadFile(file(name), quiet));
        take(mb);
      } else {
        fe::TDBList db;
        RC_ASSERT(db.ReadFile(file(name), quiet));
        take(db);
      }
    }
    Note() << name << " read " << Show(times) << (error.empty() ? "" : "; " + error) << "\n";
    if (clean) RC_ASSERT(error == "");
    RC_ASSERT(times.size() == truth.Times.size());
    for (std::size_t k = 0; k < times.size(); ++k) RC_ASSERT(std::abs(times[k] - truth.Times[k]) < 1e-9);
    if (!steps.empty())
      for (std::size_t k = 0; k < steps.size(); ++k)
        RC_ASSERT(steps[k] == truth.Steps[k] || truth.Steps[k] >= 1000000);
  }
}

std::vector<double> XsOf(const fe::TChart& chart) {
  std::vector<double> xs;
  for (const fe::TSeries& s : chart.Series)
    for (const auto& p : s.Points) xs.push_back(p.X);
  return xs;
}

std::vector<double> TimesOf(const fe::TWLSOCOList& wl) {
  std::vector<double> t;
  for (int k = 1; k <= wl.NumberOfTimesteps(); ++k) t.push_back(wl.GetItem(wl.RecordIndex(k, 1)).Time);
  return t;
}
std::vector<double> TimesOf(const fe::TWBSCOList& wb) {
  std::vector<double> t;
  for (int k = 1; k <= wb.NumberOfTimesteps(); ++k) t.push_back(wb.GetItem(wb.TopIndex(k)).Time);
  return t;
}
template <class List>
std::vector<double> TimesOf(const List& list) {
  std::vector<double> t;
  for (const auto& r : list.Items()) t.push_back(r.Time);
  return t;
}

// The four comparisons opened on the run: what they say, and the times of
// the runs they hold and draw.
void CheckComparisons(const TCase& c, const TRun& run, const TJudge& judge) {
  for (int type : {fe::kWaterLayerComparison, fe::kSedimentComparison})
    for (bool inTime : {false, true}) {
      TSaid said;
      bool listening = true;
      fe::Parser parser([&](const std::string& m) { if (listening) said.Errors.push_back(m); }, '.');
      fe::TOutputCache cache;
      std::unique_ptr<fe::TComparison> comparison;
      const auto information = [&](const std::string& m) { if (listening) said.Infos.push_back(m); };
      if (inTime) {
        auto t = std::make_unique<fe::TCompareConcTime>(type, run.root.str(), parser, cache);
        t->Information = information;
        t->Show(run.dir);
        comparison = std::move(t);
      } else {
        auto t = std::make_unique<fe::TCompareConc>(type, run.root.str(), parser, cache);
        t->Information = information;
        t->Show(run.dir, 1);
        comparison = std::move(t);
      }
      const std::string sediment = "wbsco" + judge.Node(c.Selected.front()) + ".out";
      TView view{std::string(inTime ? "comparison in time" : "comparison at a time") +
                     (type == fe::kSedimentComparison ? " (sediment)" : " (water layer)"),
                 {"wlsoco.out"}, {}, true};
      // The sediment comparisons read the first subsystem's file only.
      if (type == fe::kSedimentComparison) view.Files.push_back(sediment);
      judge.Check(view, said);
      listening = false;
      const fe::TComparedRun& r = comparison->Run(1);
      if (r.Dir.empty()) continue;
      std::vector<TDrawn> drawn{{"wlsoco.out", TimesOf(r.WLSOCO), true}};
      if (type == fe::kSedimentComparison) drawn.push_back({sediment, TimesOf(r.WBSCO), false});
      if (!inTime) {
        const auto& at = static_cast<const fe::TCompareConc&>(*comparison);
        RC_ASSERT(static_cast<int>(at.TimeLines(1).size()) == r.WLSOCO.NumberOfTimesteps());
      } else {
        // Compared with itself: the chart of the two runs.
        comparison->SetKind(fe::TComparisonKind::TwoRuns);
        comparison->ChangeRun(2, run.dir);
        if (comparison->CheckView().empty())
          drawn.push_back({type == fe::kSedimentComparison ? sediment : "wlsoco.out",
                           XsOf(comparison->View()), false});
      }
      judge.CheckDrawn(view.Name, drawn);
    }
}

// A graph window opened on the run offscreen: what it says and draws.
template <class Window>
void CheckWindow(const TRun& run, const TJudge& judge, qt::TScriptedDialogs& dialogs,
                 const TView& view, const std::function<std::vector<TDrawn>(Window&)>& drawn) {
  dialogs.Clear();
  fe::TOutputCache::Viewer().Clear();
  Window w(nullptr, run.dir);
  w.SetRoot(run.root.str());
  w.show();
  Settle();
  judge.Check(view, TSaid{dialogs.Errors(), dialogs.Infos()});
  if (!w.ReadFailed()) judge.CheckDrawn(view.Name, drawn(w));
  w.close();
  Settle();
}

void CheckWindows(const TCase& c, const TRun& run, const TJudge& judge,
                  qt::TScriptedDialogs& dialogs) {
  using namespace viewer;
  const auto node = [&](int k) { return judge.Node(c.Selected[static_cast<std::size_t>(k)]); };
  // The concentration graph reads the sediment files its three lists start
  // on: the first, the middle and the last subsystem.
  TView concentration{"concentration graph", {"wlsoco.out"}, {}, true};
  for (int k : fe::DefaultListChoices(static_cast<int>(c.Selected.size())))
    concentration.Files.push_back("wbsco" + node(k) + ".out");
  const TFileTimes* wl = run.truth.count("wlsoco.out") ? &run.truth.at("wlsoco.out") : nullptr;
  CheckWindow<TConcentrationGraphForm>(run, judge, dialogs, concentration, [&](TConcentrationGraphForm& w) {
    // The times shown are steps that wlsoco.out holds whole.
    for (int k = 0; k < w.NumberOfSeries; ++k) {
      RC_ASSERT(wl != nullptr);
      RC_ASSERT(std::count(wl->Steps.begin(), wl->Steps.end(), w.SeriesTimesteps[static_cast<std::size_t>(k)]) == 1);
    }
    return std::vector<TDrawn>{{"wlsoco.out", TimesOf(w.WaterLayerConc), true}};
  });
  CheckWindow<TConcentrationTimeGraphForm>(
      run, judge, dialogs, {"concentration in time", {"wlsoco.out"}, {"ec", "wbsco"}, true},
      [&](TConcentrationTimeGraphForm& w) {
        std::vector<TDrawn> d{{"wlsoco.out", XsOf(w.WaterLayerGraph().Chart), true}};
        // One sediment series per subsystem, in the run's order.
        const auto& series = w.SedimentGraph().Chart.Series;
        for (std::size_t n = 0; n < series.size() && n < c.Selected.size(); ++n) {
          std::vector<double> xs;
          for (const auto& p : series[n].Points) xs.push_back(p.X);
          d.push_back({"wbsco" + node(static_cast<int>(n)) + ".out", xs, false});
        }
        return d;
      });
  CheckWindow<TDistributionGraphForm>(
      run, judge, dialogs, {"distribution", {"dbdit.out"}, {"db"}, true}, [&](TDistributionGraphForm& w) {
        std::vector<TDrawn> d{{"dbdit.out", XsOf(w.MassGraph().Chart), true}};
        for (std::size_t n = 0; n < w.Subsystems.size() && n < c.Selected.size(); ++n)
          d.push_back({"db" + node(static_cast<int>(n)) + ".out", TimesOf(w.Subsystems[n]), true});
        return d;
      });
  // A mass balance draws its file's times in both of its charts.
  const auto massBalance = [](const char* file) {
    return [file](auto& w) {
      std::vector<double> xs = XsOf(w.Positive().Chart);
      for (double x : XsOf(w.Negative().Chart)) xs.push_back(x);
      return std::vector<TDrawn>{{file, xs, true}};
    };
  };
  CheckWindow<TMassBalanceWLGraphForm>(
      run, judge, dialogs, {"water layer's mass balance", {"wlmb.out"}, {}, false},
      massBalance("wlmb.out"));
  CheckWindow<TMassBalanceSedGraphForm>(
      run, judge, dialogs, {"sediment's mass balance", {"wbmball.out"}, {}, false},
      massBalance("wbmball.out"));
}

class GeneratedRuns : public testing::Test {
 protected:
  GeneratedRuns() {
    viewer::ShowReaderMessagesAsErrors();
    previous_ = launch::InstallLauncher(std::make_unique<launch::TChildProcessLauncher>());
  }
  ~GeneratedRuns() override {
    launch::InstallLauncher(std::move(previous_));
    fe::ProgramParser().SetMessageSink({});
    fe::TOutputCache::Viewer().Clear();
  }
  ScopedScriptedDialogs dialogs;

 private:
  std::unique_ptr<launch::TLauncher> previous_;
};

void NoteConsole(const TRun& run) {
  if (run.held.Holds())
    Note() << "held while written; console:";
  else
    Note() << "exit " << run.exit << (run.status ? " (recorded)" : " (by hand, no status)") << "; console:";
  const std::string console = run.byHand ? readFile(run.handLog) : readFile(run.dir + "/" + fe::kRunLogName);
  for (const std::string& line : fe::KernelLastLines(console)) Note() << " " << line;
  Note() << "\n";
}

// Generates a case of one of `kinds`, runs it and judges what the viewer
// says and draws of it.
void CheckCase(qt::TScriptedDialogs& dialogs, const std::vector<TKind>& kinds) {
  const TCase first = GenerateCase(kinds);
  Note() << first.Text() << "\n";
  TRun run;
  RunOnce(first, run);
  NoteConsole(run);
  const TCase* c = &first;
  if (first.Then) {
    // The second run, right after the first, in the same folder.
    for (const auto& e : fs::directory_iterator(run.dir))
      run.since = std::max(run.since, Stamp(e.path().string()) + 1);
    c = first.Then.get();
    RunOnce(*c, run);
    NoteConsole(run);
    if (c->ByHand) run.stale = Unwritten(run.dir, run.since);
    for (const std::string& f : run.stale) Note() << "left by the first run: " << f << "\n";
  }
  if (c->OneShort) {
    if (run.exit != 0) RC_DISCARD("the model stopped a run by hand meant to run to its end");
    TakeTruth(*c, run);
    CutLastOutput(run);
    run.exit = 128 + SIGTERM;
  }
  TakeTruth(*c, run);
  // A run meant to finish that the model stopped is judged as stopped; by
  // hand nothing but its files would tell (they may reach its last output
  // time), so it is left out.
  if ((c->Kind == TKind::Finished || c->Kind == TKind::Damaged) && run.exit != 0 && c->ByHand)
    RC_DISCARD("the model stopped a run by hand meant to finish");
  if (c->Kind == TKind::InputError) RC_ASSERT(run.exit != 0);
  TJudge judge(*c, run);
  if (c->Kind == TKind::Damaged && run.exit == 0) {
    Damage(*c, run);
    TakeTruth(*c, run);
  }
  if (c->CutWhereStopped && judge.Stopped()) {
    CutWhereStopped(*c, run);
    TakeTruth(*c, run);
  }
  CheckReaders(*c, run, judge);
  CheckComparisons(*c, run, judge);
  if (c->Windows) CheckWindows(*c, run, judge, dialogs);
  run.EndByHand();
}

// CheckCase, with the notes of the first case that fails (`told` false
// until then) on standard error.
void Judged(qt::TScriptedDialogs& dialogs, const std::vector<TKind>& kinds, bool& told) {
  (void)kDefaults;
  TakeNotes();
  const auto tell = [&told] {
    const std::string notes = TakeNotes();
    RC_LOG() << notes;
    if (!told) std::cerr << "The first case that failed:\n" << notes << std::endl;
    told = true;
  };
  try {
    CheckCase(dialogs, kinds);
  } catch (const rc::detail::CaseResult& result) {
    if (result.type == rc::detail::CaseResult::Type::Discard)
      TakeNotes();
    else
      tell();
    throw;
  } catch (...) {
    tell();
    throw;
  }
  TakeNotes();
}

}  // namespace

// A finished run, through RUN.BAT or by hand, of any step, interval and
// total, with loadings: no error and no notice in any view; every reader
// and view gives the output times the kernel wrote; without the echo, only
// the echo's message.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, AFinishedRunIsToldAsFinished, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::Finished}, told);
}

// A run the model stopped in the water layer or the sediment, one ended by
// a signal (also in its last steps), or one stopped in its input: one
// notice, naming the time the view's own files reach and message.out, and
// no error for what the stop explains.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, AStoppedRunGetsOneNotice, ()) {
  static bool told = false;
  Judged(*dialogs,
         {TKind::StoppedByModel, TKind::StoppedInSediment, TKind::StoppedFromOutside, TKind::InputError},
         told);
}

// A finished run with one output file damaged (cut inside a line, at a
// line end or at a block's start, bytes that are no number, its last line):
// the file is named with its line, and the run is never called stopped.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, ADamagedFileIsNamedNotTheRunStopped, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::Damaged}, told);
}

// A run made again in the same folder, through RUN.BAT or by hand, with
// other switches and times: the files the second run did not write are
// never drawn as its own, and a view that needs one says so.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, ARunsFilesAreItsOwn, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::ReRun}, told);
}

// A run by hand read while its kernel is held: one notice that it is still
// written (or that it has written no results yet), and only whole output
// times drawn.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, ARunStillWrittenIsSaidToBe, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::ReadWhileWritten}, told);
}

}  // namespace kirmel::test
