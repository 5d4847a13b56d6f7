// Property tests of the results viewer on real kernel runs.
//
// Each case is a scenario and a pesticide made through the model's setters,
// saved by the front end's writer and run by the real kernel through
// RUN.BAT, as the main window lays out a run: the run finishes, the model
// stops it (a fast flow breaks the water layer's positivity conditions),
// the kernel is ended by a signal after some simulated days, or a finished
// run has one of its output files damaged afterwards.  The readers, the
// comparisons and (for some cases) the graph windows must then tell the run
// as it is: the output times and nodes the kernel wrote, one notice for a
// stopped run, a damaged file named with its line, the echo's absence said.
//
// A fixed number of cases keeps CI short: RC_PARAMS set in the environment
// replaces it ("max_success=1000" for more cases, "seed=N" to replay a
// failure with the seed RapidCheck printed).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QApplication>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
#include "frontend/viewer/windows/ConcentrationGraph.h"
#include "frontend/viewer/windows/ConcentrationTimeGraph.h"
#include "frontend/viewer/windows/DistributionGraph.h"
#include "frontend/viewer/windows/GraphMenu.h"
#include "frontend/viewer/windows/MassBalanceForms.h"
#include "platform/FolderSave.h"
#include "platform/Launcher.h"
#include "qtcommon/ScriptedDialogsFixture.h"
#include "qtcommon/Widgets.h"

namespace kirmel::test {
namespace {

namespace fs = std::filesystem;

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

enum class TKind { Finished, StoppedByModel, StoppedFromOutside, Damaged };
const char* KindName(TKind k) {
  switch (k) {
    case TKind::Finished: return "finished";
    case TKind::StoppedByModel: return "stopped by the model";
    case TKind::StoppedFromOutside: return "stopped from outside";
    default: return "finished, then damaged";
  }
}

// How RapidCheck shows a kind in a counterexample.
void showValue(TKind k, std::ostream& os) { os << KindName(k); }

// Output switches in the order of TSettings; the viewer reads those marked.
struct TSwitch {
  bool fe::TSettings::*Flag;
  const char* Name;
};
const TSwitch kSwitches[] = {
    {&fe::TSettings::op_input, "op_input"},         {&fe::TSettings::op_icwlhy, "op_icwlhy"},
    {&fe::TSettings::op_icwb, "op_icwb"},           {&fe::TSettings::op_wlmb, "op_wlmb"},
    {&fe::TSettings::op_wlmbnodenr, "op_wlmbnodenr"}, {&fe::TSettings::op_wbsconodenr, "op_wbsconodenr"},
    {&fe::TSettings::op_ecnodenr, "op_ecnodenr"},   {&fe::TSettings::op_wbmbnodenr, "op_wbmbnodenr"},
    {&fe::TSettings::op_wbmball, "op_wbmball"},     {&fe::TSettings::op_dbnodenr, "op_dbnodenr"},
    {&fe::TSettings::op_dbdit, "op_dbdit"}};

// Names a user can give: blanks, each word the echo reader looks for
// standing free between blanks (as the echo repeats the input files'
// paths), letters beyond ASCII, double quotes, shell syntax.
const std::vector<std::string> kNames = {
    "Ditch",         "Dry Time 2",     "Run Section 3", "a Timestep b",  "a subsystems b",
    "a Space b",     "a Number b",     "a Lengths b",   "a wbin: b",     "Brühl Süd",
    "Ørsted kanaal", "水路 3",          "Ditch \"A\"",   "a  b   c",      "$(touch x) `y`"};

// What was set for one case.
struct TCase {
  std::string Scenario, Pesticide;
  int Segments = 1, FrontBuffer = 0, EndBuffer = 0, Layers = 1, LowerBuffer = 0;
  std::vector<int> Selected;  // water-body segments selected for output
  int Step = 3600;            // s
  double Interval = 0;        // d, as written
  double Total = 0;           // s
  bool Switch[11] = {};
  TKind Kind = TKind::Finished;
  int StopAfterDays = 0;
  bool ByHand = false;        // refused by the main window's run check
  bool Windows = false;

  std::string Text() const {
    std::ostringstream s;
    s << KindName(Kind) << "; scenario \"" << Scenario << "\" (" << Scenario.size()
      << " bytes), pesticide \"" << Pesticide << "\"; segments " << Segments << " + buffers "
      << FrontBuffer << "/" << EndBuffer << ", layers " << Layers << " + " << LowerBuffer
      << ", selected";
    for (int i : Selected) s << " " << i;
    s << "; step " << Step << " s, interval " << Interval << " d, total " << Total / 86400
      << " d; switches";
    for (int n = 0; n < 11; ++n)
      if (Switch[n]) s << ' ' << kSwitches[n].Name;
    if (Kind == TKind::StoppedFromOutside) s << "; signal after " << StopAfterDays << " d";
    if (ByHand) s << "; run by hand";
    return s.str();
  }
  bool On(const char* name) const {
    for (int n = 0; n < 11; ++n)
      if (std::string(kSwitches[n].Name) == name) return Switch[n];
    return false;
  }
};

// Draws a case.
TCase GenerateCase(const std::vector<TKind>& kinds) {
  TCase c;
  c.Kind = *rc::gen::elementOf(kinds);
  // Now and then a scenario name at or near the longest a save can hold;
  // the pesticide's is then short enough for the run folder's name.
  c.Scenario = *rc::gen::weightedOneOf<std::string>(
      {{5, rc::gen::elementOf(kNames)},
       {1, rc::gen::map(rc::gen::inRange(0, 4), [](int d) {
          return std::string(files::LongestFolderName() - static_cast<std::size_t>(d), 'L');
        })}});
  c.Pesticide = *rc::gen::elementOf(kNames);
  if (c.Pesticide == c.Scenario) c.Pesticide += " p";
  // The run folder "<scenario>+<pesticide>" must fit in one name.
  if (c.Scenario.size() + 1 + c.Pesticide.size() > 255) c.Pesticide = "P";
  c.Segments = *rc::gen::inRange(1, 11);
  c.FrontBuffer = *rc::gen::inRange(0, 3);
  c.EndBuffer = *rc::gen::inRange(0, 3);
  c.Layers = *rc::gen::inRange(1, 5);
  c.LowerBuffer = *rc::gen::inRange(0, 3);
  const int selected = *rc::gen::inRange(1, std::min(9, c.Segments) + 1);
  std::set<int> chosen;
  while (static_cast<int>(chosen.size()) < selected) chosen.insert(*rc::gen::inRange(1, c.Segments + 1));
  c.Selected.assign(chosen.begin(), chosen.end());

  // Time: the interval shorter than, equal to or a (non-)multiple of the
  // step; the total a whole number of intervals or not.
  c.Step = *rc::gen::element(600, 900, 1800, 3600);
  const double ratio = *rc::gen::element(0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 8.0, 24.0);
  c.Interval = ratio * c.Step / 86400;
  c.ByHand = ratio < 1;  // the run check refuses an interval shorter than the step
  const double effective = std::max(1.0, std::floor(ratio)) * c.Step;
  const int intervals = *rc::gen::inRange(1, std::max(2, static_cast<int>(3 * 86400 / effective)));
  const int extraSteps = *rc::gen::inRange(0, std::max(1, static_cast<int>(effective / c.Step)));
  c.Total = std::max(intervals * effective + extraSteps * c.Step, 8640.0);
  c.Total = std::ceil(c.Total / c.Step) * c.Step;
  for (bool& b : c.Switch) b = *rc::gen::arbitrary<bool>();
  // The model stops the run after 50 breaches of its conditions, one a
  // step at each node: before, at or after the end, as the total falls.
  // A signal comes a day or more before the end, so that it stops the
  // simulation rather than the writing of the last tables.
  if (c.Kind == TKind::StoppedFromOutside) {
    c.StopAfterDays = *rc::gen::inRange(0, 2);
    c.Total = std::max(c.Total, std::ceil((c.StopAfterDays + 2) * 86400.0 / effective) * effective);
  }
  c.Windows = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
  return c;
}

// The scenario and pesticide of a case in the model, through its setters.
void Fill(fe::TKirmelData& data, const TCase& c) {
  data.SetScenarioName(c.Scenario);
  data.SetPesticideName(c.Pesticide);
  fe::TDitch& ditch = data.Ditch();
  ditch.ClearNodes();
  for (int i = 1; i <= c.Segments; ++i)
    ditch.AddNode(std::make_unique<fe::TDitchNode>(
        std::find(c.Selected.begin(), c.Selected.end(), i) != c.Selected.end(), 2, i == 1 ? 5 : 0));
  // Segments short enough for the default flow and dispersion to keep the
  // water layer's positivity conditions.
  ditch.SetLength(2.0 * c.Segments);
  // Buffer segments selected too: the writer selects water-body segments only.
  for (int i = 0; i < c.FrontBuffer; ++i)
    ditch.AddFrontBufferNode(std::make_unique<fe::TDitchNode>(i == 0, 2, 0));
  ditch.SetFrontBufferLength(2.0 * c.FrontBuffer);
  for (int i = 0; i < c.EndBuffer; ++i)
    ditch.AddEndBufferNode(std::make_unique<fe::TDitchNode>(i == 0, 2, 0));
  ditch.SetEndBufferLength(2.0 * c.EndBuffer);
  ditch.Timestep().SetTime(0, 0, 0, c.Step);

  fe::TSediment& sediment = data.Sediment();
  sediment.ClearNodes();
  for (int i = 0; i < c.Layers; ++i)
    sediment.AddNode(std::make_unique<fe::TSedimentNode>(0.01, 0, 800, 0.6, 0.6, 0.09));
  sediment.SetSedimentLength(0.01 * c.Layers);
  for (int i = 0; i < c.LowerBuffer; ++i)
    sediment.AddEndBufferNode(std::make_unique<fe::TSedimentNode>(0.02, 0, 800, 0.6, 0.6, 0.09));
  sediment.SetEndBufferLength(0.02 * c.LowerBuffer);
  data.SetKTop(1);

  data.SetOutputTimestep(c.Interval);
  fe::TTimestep total;
  total.SetTime(0, 0, 0, c.Total);
  ASSERT_TRUE(data.SetTotalTime(total));
  data.Drift().SetEnabled(false);
  if (c.Kind == TKind::StoppedByModel) {
    // A fast flow with little dispersion breaks the water layer's
    // positivity conditions at every step.
    data.Hydrology().SetFlowVelocity(5000);
    data.Hydrology().SetDispersionCoefficient(1);
  }
}

// ---- the run ----

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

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
// a signal sent after some simulated days comes within the next day, also
// from a fast build; lets it go on when it goes out of scope.
class TKernelThrottle {
 public:
  ~TKernelThrottle() {
    if (pid_) ::kill(pid_, SIGCONT);
  }
  bool Holds() const { return pid_ != 0; }
  void Hold(pid_t pid) {
    pid_ = pid;
    ::kill(pid_, SIGSTOP);
  }
  // Lets the kernel run for a moment, then stops it again.
  void Slice() {
    ::kill(pid_, SIGCONT);
    QThread::usleep(200);
    ::kill(pid_, SIGSTOP);
  }
  // Sends it `sig` and lets it run on.
  void Send(int sig) {
    ::kill(pid_, sig);
    ::kill(pid_, SIGCONT);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

// A scratch root holding the scenario, the pesticide and the run of one case.
struct TRun {
  TempDir root;
  std::string dir;  // the run directory
  std::string status;  // what kirmel.status records first
  std::string damaged;  // the damaged file's path, when one was damaged
  long damagedLine = 0;
};

// Writes the case through the editor as the main window does before a
// run, starts RUN.BAT and waits for its end; the kernel is signalled after
// the case's number of simulated days when it is to be stopped from outside.
void RunCase(const TCase& c, TRun& run) {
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
  if (c.ByHand) {
    RC_ASSERT(problem != "");
  } else {
    RC_ASSERT(problem == "");
  }
  editor.SaveScenario();
  editor.SavePesticide();
  settings.RunDir = settings.RunPath = settings.RunDirOf(c.Scenario, c.Pesticide);
  fs::create_directories(settings.RunDir);
  editor.WriteFilesInp();
  run.dir = settings.RunDir;
  std::unique_ptr<fe::TStartedRun> started = editor.RunSimulation();
  RC_ASSERT(started != nullptr);
  RC_ASSERT(messages.empty());

  bool signalled = c.Kind != TKind::StoppedFromOutside;
  TKernelThrottle kernel;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (started->Poll() == fe::TStartedRun::TState::Running) {
    RC_ASSERT(std::chrono::steady_clock::now() < give_up);
    if (signalled) {
      QThread::msleep(1);
    } else if (!kernel.Holds()) {
      if (const pid_t pid = KernelOf(started->Pid())) kernel.Hold(pid);
    } else if (CountOf(readFile(run.dir + "/" + fe::kRunLogName), "Time simulated:") >
               static_cast<std::size_t>(c.StopAfterDays)) {
      kernel.Send(SIGTERM);
      signalled = true;
    } else {
      kernel.Slice();
    }
  }
  const std::string status = readFile(run.dir + "/" + fe::kStatusFile);
  run.status = status.substr(0, status.find('\n'));
}

// ---- damage ----

// The output files the viewer reads that the run holds, input echo left out.
std::vector<std::string> ResultFiles(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name == "wlsoco.out" || name == "dbdit.out" || name == "wlmb.out" || name == "wbmball.out" ||
        (name.size() == 10 && (name.rfind("wbsco", 0) == 0 || name.rfind("ec", 0) == 0 ||
                              name.rfind("db", 0) == 0) && name.substr(name.size() - 4) == ".out") ||
        (name.size() == 12 && name.rfind("wbsco", 0) == 0))
      files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Damages one result file of a finished run: cuts it inside a data line, or
// puts bytes that are no number where its first number stands.  The
// exposure files are damaged in their table of maxima, which is what the
// viewer reads of them.
void Damage(TRun& run) {
  const std::vector<std::string> files = ResultFiles(run.dir);
  RC_ASSERT(!files.empty());
  const std::string name = *rc::gen::elementOf(files);
  const std::string path = run.dir + "/" + name;
  const std::string text = readFile(path);
  // Data lines: neither empty nor a comment.
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // start, length
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line.find_first_not_of(' ') != std::string::npos &&
        line.rfind(" *", 0) != 0 && line[0] != '*')
      lines.push_back({start, end - start});
    start = end + 1;
  }
  RC_ASSERT(!lines.empty());
  std::size_t first = 0;
  if (name.rfind("ec", 0) == 0) first = lines.size() >= 4 ? lines.size() - 4 : 0;
  const std::size_t pick = *rc::gen::inRange(first, lines.size());
  const auto [start, length] = lines[pick];
  run.damaged = path;
  run.damagedLine = std::count(text.begin(), text.begin() + static_cast<long>(start), '\n') + 1;
  std::string damaged;
  if (*rc::gen::arbitrary<bool>()) {
    const std::size_t cut = *rc::gen::inRange<std::size_t>(1, length);
    damaged = text.substr(0, start + cut);
  } else {
    damaged = text;
    const std::size_t token = text.find_first_not_of(' ', start);
    damaged[token] = '\xFF';
    if (token + 1 < start + length && damaged[token + 1] != ' ') damaged[token + 1] = 'x';
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
}

// ---- what the viewer says ----

// The output times the kernel writes: from 0 at the interval (a whole
// number of steps, at least one), the last within one interval of the time
// set.  The kernel's time loop may take one step past the time set (it
// counts its steps in single precision), and writes that step too when it
// falls on the interval.
std::vector<double> ExpectedTimes(const TCase& c) {
  const double ratio = c.Interval * 86400 / c.Step;
  const double interval = std::max(1.0, std::floor(ratio + 1e-9)) * c.Step;
  const double last = (std::floor(c.Total / c.Step + 1e-9) + 1) * c.Step;
  std::vector<double> times;
  for (int k = 0; k * interval <= last + 0.5; ++k) times.push_back(k * interval / 86400);
  return times;
}

template <class List>
std::vector<double> TimesOf(const List& list) {
  std::vector<double> times;
  for (const auto& r : list.Items())
    if (times.empty() || r.Time != times.back()) times.push_back(r.Time);
  return times;
}

// Whether the read times are the expected ones to the file's three
// decimals: a prefix of them for a stopped run, else all of those up to the
// time set and perhaps the one after it.
bool SameTimes(const std::vector<double>& read, const std::vector<double>& expected, bool prefix,
               double set) {
  if (read.size() > expected.size()) return false;
  for (std::size_t k = 0; k < read.size(); ++k)
    if (std::abs(read[k] - expected[k]) > 0.0006) return false;
  if (prefix) return true;
  std::size_t upToSet = 0;
  while (upToSet < expected.size() && expected[upToSet] <= set + 1e-9) ++upToSet;
  return read.size() == upToSet || read.size() == upToSet + 1;
}

std::string Show(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += fe::FormatGeneral(x, '.') + " ";
  return s;
}

// Markers of a message that calls a run stopped or unfinished.
bool CallsStopped(const std::string& text) {
  return Contains(text, "set to simulate") || Contains(text, "did not finish") ||
         Contains(text, "stopped");
}

// What one view of the run (a comparison, a window) said.
struct TSaid {
  std::vector<std::string> Errors, Infos;
  std::string Text() const {
    std::string s;
    for (const auto& e : Errors) s += "error: " + e + "\n";
    for (const auto& i : Infos) s += "information: " + i + "\n";
    return s.empty() ? "nothing" : s;
  }
};

// The files a view needs, those of every selected subsystem for `perNode`.
struct TView {
  std::string Name;
  std::vector<std::string> Files;
  std::vector<std::string> PerNode;
  bool NeedsEcho = true;
};

class TJudge {
 public:
  TJudge(const TCase& c, const TRun& run) : c_(c), run_(run) {}

  // The truth of the run, from its recorded status.
  bool Stopped() const { return run_.status != "0"; }

  std::string Node(int i) const { return fe::Format("%.3d", {c_.FrontBuffer + i}, '.'); }
  bool Exists(const std::string& name) const { return fs::exists(run_.dir + "/" + name); }

  // Checks one view's messages against the run.  `reached` is the last
  // output time of what it draws.
  void Check(const TView& view, const TSaid& said, std::optional<double> reached) const {
    Note() << view.Name << " said: " << said.Text();
    // Bytes that are not text (the damage puts \xFF in a file) are shown
    // escaped.
    for (const auto* texts : {&said.Errors, &said.Infos})
      for (const std::string& text : *texts) RC_ASSERT(!Contains(text, "\xFF"));
    std::vector<std::string> missing;
    if (view.NeedsEcho && !Exists("input.out")) missing.push_back("input.out");
    for (const std::string& f : view.Files)
      if (!Exists(f)) missing.push_back(f);
    for (const std::string& f : view.PerNode)
      for (int i : c_.Selected)
        if (!Exists(f + Node(i) + ".out")) missing.push_back(f + Node(i) + ".out");
    if (!missing.empty()) {
      // A file switched off: one error, which names the first missing file;
      // for the echo of a finished run, with the advice about the switch.
      RC_ASSERT(said.Errors.size() == 1u);
      RC_ASSERT(Contains(said.Errors[0], run_.dir + "/" + missing[0]));
      if (missing[0] == "input.out" && !Stopped()) {
        // The echo's message only: no file's line, no word of a stop.
        RC_ASSERT(Contains(said.Errors[0], "Echo of input"));
        RC_ASSERT(!Contains(said.Errors[0], ", line "));
        RC_ASSERT(!CallsStopped(said.Errors[0]));
      }
      if (!Stopped()) RC_ASSERT(said.Infos.empty());
      return;
    }
    if (!run_.damaged.empty()) {
      // A damaged file is named with its line, where the view reads it;
      // the run is never called stopped.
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
    // A stopped run: one notice, as information, naming the time reached
    // and message.out; nothing that the stop explains as an error.
    RC_ASSERT(said.Errors.empty());
    if (!view.NeedsEcho && !Exists("input.out")) {
      RC_ASSERT(said.Infos.size() <= 1u);
      return;
    }
    RC_ASSERT(said.Infos.size() == 1u);
    RC_ASSERT(Contains(said.Infos[0], run_.dir + "/message.out"));
    RC_ASSERT(reached.has_value());
    RC_ASSERT(Contains(said.Infos[0], fe::Format("%.2f d", {*reached}, '.')));
  }

 private:
  // Whether the view reads `path`.
  bool Reads(const TView& view, const std::string& path) const {
    const std::string name = fs::path(path).filename().string();
    for (const std::string& f : view.Files)
      if (f == name) return true;
    for (const std::string& f : view.PerNode)
      for (int i : c_.Selected)
        if (f + Node(i) + ".out" == name) return true;
    return false;
  }

  const TCase& c_;
  const TRun& run_;
};

// Every reader on the files the run holds: the times and nodes the kernel
// wrote.
void CheckReaders(const TCase& c, const TRun& run, bool stopped) {
  const std::vector<double> expected = ExpectedTimes(c);
  const auto file = [&](const std::string& name) { return run.dir + "/" + name; };
  const auto exists = [&](const std::string& name) { return fs::exists(file(name)); };
  std::string said;
  fe::TReadContext quiet([&said](const std::string& m) { said += m + "\n"; }, '.');
  if (exists("input.out")) {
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
    RC_ASSERT(std::abs(echo.SimulationTime() - c.Total / 86400) < 1e-6);
    RC_ASSERT(std::abs(echo.TimeStep() - c.Step) < 1e-6);
  } else {
    RC_ASSERT(!c.On("op_input"));
  }
  // A damaged file's own reading is checked by the views.
  const auto damaged = [&](const std::string& name) { return file(name) == run.damaged; };
  const auto times = [&](const std::vector<double>& read, const std::string& what) {
    Note() << what << " times: " << Show(read) << "; expected " << Show(expected);
    RC_ASSERT(SameTimes(read, expected, stopped, c.Total / 86400));
  };

  fe::TWLSOCOList wl;
  RC_ASSERT(wl.ReadFile(file("wlsoco.out"), quiet));
  if (!damaged("wlsoco.out")) {
    RC_ASSERT(wl.ReadError() == "");
    RC_ASSERT(wl.RecordsPerTimestep() == c.FrontBuffer + c.Segments + c.EndBuffer);
    std::vector<double> t;
    for (int k = 1; k <= wl.NumberOfTimesteps(); ++k) t.push_back(wl.GetItem(wl.RecordIndex(k, 1)).Time);
    times(t, "wlsoco.out");
  }
  for (int i : c.Selected) {
    const std::string node = fe::Format("%.3d", {c.FrontBuffer + i}, '.');
    if (exists("wbsco" + node + ".out") && !damaged("wbsco" + node + ".out")) {
      fe::TWBSCOList wb;
      RC_ASSERT(wb.ReadFile(file("wbsco" + node + ".out"), quiet));
      RC_ASSERT(wb.ReadError() == "");
      RC_ASSERT(wb.LayersPerTimestep() == c.Layers + c.LowerBuffer);
      std::vector<double> t;
      for (int k = 1; k <= wb.NumberOfTimesteps(); ++k) t.push_back(wb.GetItem(wb.TopIndex(k)).Time);
      times(t, "wbsco" + node + ".out");
    }
    if (exists("db" + node + ".out") && !damaged("db" + node + ".out")) {
      fe::TDBList db;
      RC_ASSERT(db.ReadFile(file("db" + node + ".out"), quiet));
      RC_ASSERT(db.ReadError() == "");
      times(TimesOf(db), "db" + node + ".out");
    }
    if (exists("ec" + node + ".out") && !damaged("ec" + node + ".out") && !stopped) {
      fe::TECList ec;
      RC_ASSERT(ec.ReadFile(file("ec" + node + ".out"), wl.NumberOfTimesteps(), quiet));
      Note() << "ec" << node << ".out: " << ec.ReadError() << "\n";
      RC_ASSERT(ec.ReadError() == "");
      RC_ASSERT(ec.Count() == 4);
    }
  }
  if (exists("dbdit.out") && !damaged("dbdit.out")) {
    fe::TDBList db;
    RC_ASSERT(db.ReadFile(file("dbdit.out"), quiet));
    RC_ASSERT(db.ReadError() == "");
    times(TimesOf(db), "dbdit.out");
  }
  if (exists("wlmb.out") && !damaged("wlmb.out")) {
    fe::TWLMBList mb;
    RC_ASSERT(mb.ReadFile(file("wlmb.out"), quiet));
    RC_ASSERT(mb.ReadError() == "");
    times(TimesOf(mb), "wlmb.out");
  }
  if (exists("wbmball.out") && !damaged("wbmball.out")) {
    fe::TWBMBALLList mb;
    RC_ASSERT(mb.ReadFile(file("wbmball.out"), quiet));
    RC_ASSERT(mb.ReadError() == "");
    times(TimesOf(mb), "wbmball.out");
  }
}

// The two comparisons, of both types, opened on the run.
void CheckComparisons(const TCase& c, const TRun& run, const TJudge& judge) {
  for (int type : {fe::kWaterLayerComparison, fe::kSedimentComparison})
    for (bool inTime : {false, true}) {
      TSaid said;
      fe::Parser parser([&said](const std::string& m) { said.Errors.push_back(m); }, '.');
      fe::TOutputCache cache;
      std::unique_ptr<fe::TComparison> comparison;
      if (inTime) {
        auto t = std::make_unique<fe::TCompareConcTime>(type, run.root.str(), parser, cache);
        t->Information = [&said](const std::string& m) { said.Infos.push_back(m); };
        t->Show(run.dir);
        comparison = std::move(t);
      } else {
        auto t = std::make_unique<fe::TCompareConc>(type, run.root.str(), parser, cache);
        t->Information = [&said](const std::string& m) { said.Infos.push_back(m); };
        t->Show(run.dir, 1);
        comparison = std::move(t);
      }
      TView view{std::string(inTime ? "comparison in time" : "comparison at a time") +
                     (type == fe::kSedimentComparison ? " (sediment)" : " (water layer)"),
                 {"wlsoco.out"}, {}, true};
      // The sediment comparisons read the first subsystem's file only.
      if (type == fe::kSedimentComparison)
        view.Files.push_back("wbsco" + judge.Node(c.Selected.front()) + ".out");
      const fe::TComparedRun& r = comparison->Run(1);
      std::optional<double> reached;
      if (r.WLSOCO.NumberOfTimesteps() > 0) reached = fe::LastOutputTime(r.WLSOCO);
      judge.Check(view, said, reached);
    }
}

// The five graph windows, opened on the run offscreen.
template <class Window>
void CheckWindow(const TRun& run, const TJudge& judge, qt::TScriptedDialogs& dialogs,
                 const TView& view, const std::function<std::optional<double>(Window&)>& reached) {
  dialogs.Clear();
  fe::TOutputCache::Viewer().Clear();
  Window w(nullptr, run.dir);
  w.show();
  Settle();
  TSaid said{dialogs.Errors(), dialogs.Infos()};
  judge.Check(view, said, w.ReadFailed() ? std::nullopt : reached(w));
  w.close();
  Settle();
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

// Generates a case of one of `kinds`, runs it and judges what the viewer
// says of it.
void CheckCase(qt::TScriptedDialogs& dialogs, const std::vector<TKind>& kinds) {
  const TCase c = GenerateCase(kinds);
  Note() << c.Text() << "\n";
  TRun run;
  RunCase(c, run);
  Note() << "status " << run.status << "; console:";
  for (const std::string& line : fe::KernelLastLines(readFile(run.dir + "/RUN.LOG")))
    Note() << " " << line;
  Note() << "\n";
  RC_ASSERT(run.status != "");
  const bool stopped = run.status != "0";
  // A signal meant for the middle of the run that came in its last day
  // (its files may then be whole) or after the simulation.
  if (c.Kind == TKind::StoppedFromOutside && stopped &&
      CountOf(readFile(run.dir + "/RUN.LOG"), "Time simulated:") >
          static_cast<std::size_t>(c.Total / 86400))
    RC_DISCARD("the signal came in the run's last day");
  if (c.Kind == TKind::Finished || c.Kind == TKind::Damaged) RC_ASSERT(!stopped);
  if (c.Kind == TKind::Damaged) Damage(run);
  if (!run.damaged.empty()) Note() << "damaged " << run.damaged << " at line " << run.damagedLine << "\n";
  CheckReaders(c, run, stopped);
  const TJudge judge(c, run);
  CheckComparisons(c, run, judge);
  if (!c.Windows) return;
  using namespace viewer;
  // The concentration graph reads the sediment files its three lists start
  // on: the first, the middle and the last subsystem.
  TView concentration{"concentration graph", {"wlsoco.out"}, {}, true};
  for (int k : fe::DefaultListChoices(static_cast<int>(c.Selected.size())))
    concentration.Files.push_back("wbsco" + judge.Node(c.Selected[static_cast<std::size_t>(k)]) + ".out");
  CheckWindow<TConcentrationGraphForm>(
      run, judge, dialogs, concentration,
      [](TConcentrationGraphForm& w) -> std::optional<double> {
        if (w.WaterLayerConc.NumberOfTimesteps() == 0) return std::nullopt;
        return fe::LastOutputTime(w.WaterLayerConc);
      });
  CheckWindow<TConcentrationTimeGraphForm>(
      run, judge, dialogs, {"concentration in time", {"wlsoco.out"}, {"ec", "wbsco"}, true},
      [](TConcentrationTimeGraphForm& w) -> std::optional<double> {
        if (w.WLSOCOList.NumberOfTimesteps() == 0) return std::nullopt;
        return fe::LastOutputTime(w.WLSOCOList);
      });
  CheckWindow<TDistributionGraphForm>(
      run, judge, dialogs, {"distribution", {"dbdit.out"}, {"db"}, true},
      [](TDistributionGraphForm& w) { return fe::LastOutputTime(w.WaterBody); });
  CheckWindow<TMassBalanceWLGraphForm>(
      run, judge, dialogs, {"water layer's mass balance", {"wlmb.out"}, {}, false},
      [](TMassBalanceWLGraphForm& w) { return fe::LastOutputTime(w.MassBalanceList); });
  CheckWindow<TMassBalanceSedGraphForm>(
      run, judge, dialogs, {"sediment's mass balance", {"wbmball.out"}, {}, false},
      [](TMassBalanceSedGraphForm& w) { return fe::LastOutputTime(w.MassBalanceList); });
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

// A finished run opens with no error and no notice; every reader gives the
// output times and nodes the kernel wrote; without the echo, only the
// echo's message.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, AFinishedRunIsToldAsFinished, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::Finished}, told);
}

// A run the model stopped, or one ended from outside: one notice, naming
// the time reached and message.out, and no error for what the stop
// explains.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, AStoppedRunGetsOneNotice, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::StoppedByModel, TKind::StoppedFromOutside}, told);
}

// A finished run with one output file damaged: the file is named with its
// line, and the run is never called stopped.
RC_GTEST_FIXTURE_PROP(GeneratedRuns, ADamagedFileIsNamedNotTheRunStopped, ()) {
  static bool told = false;
  Judged(*dialogs, {TKind::Damaged}, told);
}

}  // namespace kirmel::test
