// A started script: the wait for its end and what its runs came to.
#include "frontend/editor/Run.h"
#include "frontend/editor/RunShared.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "frontend/model/Numbers.h"

namespace kirmel::fe {
namespace {

using namespace runs;

// Why a script cannot enter the directory dir; "" when it can.
std::string EnterProblem(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? "it does not exist" : std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (::access(dir.c_str(), X_OK) != 0) return std::strerror(errno);
  return {};
}


}  // namespace

TStartedRun::TStartedRun(std::unique_ptr<launch::TStartedScript> script, std::string scriptPath,
                         std::string markerPath, std::string id, std::string runDir)
    : script_(std::move(script)),
      scriptPath_(std::move(scriptPath)),
      markerPath_(std::move(markerPath)),
      id_(std::move(id)),
      runDir_(std::move(runDir)) {}

std::unique_ptr<TStartedRun> TStartedRun::ForBatch(std::unique_ptr<launch::TStartedScript> script,
                                                   std::string scriptPath, std::string markerPath,
                                                   std::string id, std::vector<TSimRun> runs,
                                                   std::string runsProblem) {
  auto run = std::make_unique<TStartedRun>(std::move(script), std::move(scriptPath),
                                           std::move(markerPath), std::move(id), std::string());
  run->batch_ = true;
  run->runs_ = std::move(runs);
  run->runsProblem_ = std::move(runsProblem);
  return run;
}

TStartedRun::TState TStartedRun::Poll() {
  if (state_ != TState::Running) return state_;
  if (scriptPid_ == 0) {
    if (std::optional<TRunMarker> m = ReadRunMarker(markerPath_); m && m->Id == id_) {
      scriptPid_ = m->Pid;
      scriptStart_ = m->StartTime;
      scriptGroup_ = m->Group;
    }
  }
  // The process first: a script that ends removes its marker before it goes.
  // A script killed outright leaves its kernel running in the process group
  // it leads.
  bool gone = script_ && script_->ScriptGone();
  if (scriptPid_ > 0 && scriptGroup_ == scriptPid_)
    gone = !ScriptAlive(scriptPid_, scriptStart_, scriptGroup_, &groupMember_);
  else if (scriptPid_ > 0 && !gone)
    gone = !ProcessAlive(scriptPid_, scriptStart_);
  if (!MarkerHolds(markerPath_, id_)) {
    state_ = TState::Ended;
  } else if (gone) {
    std::error_code ec;
    std::filesystem::remove(markerPath_, ec);
    state_ = TState::Lost;
  }
  return state_;
}

std::string TStartedRun::UnknownRunsText(const std::string& what) const {
  return (runsProblem_.empty() ? "The batch file " + scriptPath_ +
                                     " does not list its runs in a form that KIRMEL-GUI reads."
                               : runsProblem_) +
         kCR + what + kCR +
         "See the messages in the message.out of each run, or save the batch again with "
         "\"Create batchfile\".";
}

std::string TStartedRun::Information() const {
  if (!batch_ || !runs_.empty() || state_ != TState::Ended) return {};
  return "The batch file " + scriptPath_ + " has ended." + kCR +
         UnknownRunsText("Its runs could not be checked.");
}

std::string TStartedRun::Outcome() const {
  if (state_ == TState::Running) return {};
  if (!batch_) return RunFailureText(runDir_, runDir_, ReadRunStatus(runDir_, id_));
  const std::string stopped = "The batch file " + scriptPath_ + " was stopped before it finished.";
  // A batch that ended says what it could of its runs (Information).
  if (runs_.empty())
    return state_ == TState::Lost
               ? stopped + kCR + UnknownRunsText("The runs that failed could not be listed.")
               : std::string();
  // Each run directory once, in the batch's order: a run listed twice
  // leaves the status of its last run.
  std::set<std::string> seen;
  std::string failures;
  int failed = 0;
  for (const TSimRun& run : runs_) {
    if (!seen.insert(run.InputDir).second) continue;
    const std::optional<int> status = ReadRunStatus(run.InputDir, id_);
    // A directory the batch cannot enter keeps no status: the batch went on
    // without running KIRMEL there.
    const std::string entering = status ? std::string() : EnterProblem(run.InputDir);
    const std::string text =
        entering.empty() ? RunFailureText(run.InputDir, run.OutputDir, status)
                         : "KIRMEL was not run: the batch could not enter the run directory (" +
                               entering + ").";
    if (text.empty()) continue;
    ++failed;
    failures += kCR + kCR + "Run directory \"" + run.InputDir + "\":" + kCR + text;
  }
  if (failed == 0) return {};
  return (state_ == TState::Lost ? stopped + kCR : std::string()) + IntToStr(failed) + " of the " +
         IntToStr(static_cast<long long>(seen.size())) + " runs of the batch file " +
         scriptPath_ + " failed." + failures;
}

std::unique_ptr<TStartedRun> StartScript(const TScriptStart& start) {
  const std::string id = NewRunId();
  const std::string text = start.DateTime + ", KIRMEL is running.\n" + id + "\n" +
                           (start.RunDir.empty() ? "batch " + start.Script : "dir " + start.RunDir) +
                           "\n";
  // A marker left by a script that is gone is removed; one of a live
  // script refuses the start.  Twice, for a marker that appears meanwhile.
  bool created = false;
  for (int attempt = 0; attempt < 2 && !created; ++attempt) {
    if (std::string problem = LiveRunProblem(start.Marker); !problem.empty())
      throw ERunError(problem);
    created = CreateMarker(start.Marker, text);
  }
  if (!created)
    throw ERunError("The run marker \"" + start.Marker + "\" is in the way and cannot be removed.");
  std::unique_ptr<launch::TStartedScript> started =
      launch::OpenFileExecute(start.Script, {id}, start.Dir);
  if (!started) {
    std::error_code ec;
    if (MarkerHolds(start.Marker, id)) std::filesystem::remove(start.Marker, ec);
    throw ERunError("Unable to execute '" + start.Script + "'");
  }
  if (start.RunDir.empty())
    return TStartedRun::ForBatch(std::move(started), start.Script, start.Marker, id, start.Runs,
                                 start.RunsProblem);
  return std::make_unique<TStartedRun>(std::move(started), start.Script, start.Marker, id,
                                       start.RunDir);
}

}  // namespace kirmel::fe
