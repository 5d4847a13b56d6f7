// The processes of a run: whether a script, its process group or a process
// of it still runs, read from the system's process list.
#include "frontend/editor/Run.h"
#include "frontend/editor/RunShared.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "frontend/model/Numbers.h"

namespace kirmel::fe {
namespace {

using namespace runs;

// What the system says of a process in its /proc/<pid>/stat.
struct TProcessStat {
  std::string Name;   // its command name
  char State = '?';   // 'Z' or 'X': ended, not yet waited for
  int Group = 0;      // its process group
  std::string Start;  // its start time
};

// The command name, state, process group and start time of a process;
// false when they cannot be read.
bool ReadProcessStat(int pid, TProcessStat& stat) {
  bool ok = false;
  const std::string text = ReadSmallFile("/proc/" + IntToStr(pid) + "/stat", 4096, ok);
  if (!ok) return false;
  // The command name in parentheses may hold blanks and parentheses.
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  stat.Name = text.substr(open + 1, close - open - 1);
  std::istringstream in(text.substr(close + 1));
  std::string field;
  for (int n = 0; n < 20 && in >> field; ++n) {
    if (n == 0) stat.State = field.empty() ? '?' : field[0];
    if (n == 2 && !TryStrToInt(field, stat.Group)) stat.Group = 0;
    if (n == 19) {
      stat.Start = field;
      return true;
    }
  }
  return false;
}

bool Ended(const TProcessStat& stat) { return stat.State == 'Z' || stat.State == 'X'; }

// Hands every process that the system lists to `look` until it returns
// true: 1 then, 0 when it never did, -1 when no process could be read.
template <typename Look>
int ScanProcesses(Look look) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return -1;
  bool readAny = false;
  int found = 0;
  while (const dirent* entry = ::readdir(proc)) {
    int pid = 0;
    if (!TryStrToInt(entry->d_name, pid) || pid <= 0) continue;
    TProcessStat stat;
    if (!ReadProcessStat(pid, stat)) continue;
    readAny = true;
    if (look(pid, stat)) {
      found = 1;
      break;
    }
  }
  ::closedir(proc);
  return readAny ? found : -1;
}

}  // namespace

namespace runs {

// A process of the process group that has not ended, and its command name:
// the kernel when it is one of them.  0 when none can be found.
int LiveGroupProcess(int group, std::string& name) {
  int found = 0;
  ScanProcesses([&](int pid, const TProcessStat& stat) {
    if (stat.Group != group || Ended(stat)) return false;
    const bool kernel = stat.Name == kKernelName;
    if (found == 0 || kernel) {
      found = pid;
      name = stat.Name;
    }
    return kernel;
  });
  return found;
}
}  // namespace runs

std::string ProcessStartTime(int pid) {
  TProcessStat stat;
  return pid > 0 && ReadProcessStat(pid, stat) ? stat.Start : std::string();
}

bool ProcessAlive(int pid, const std::string& startTime) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  TProcessStat stat;
  if (ReadProcessStat(pid, stat)) {
    if (Ended(stat)) return false;  // ended, not yet reaped
    if (!startTime.empty() && stat.Start != startTime) return false;  // another process now
  }
  return true;
}

bool ProcessGroupAlive(int group, int* member) {
  if (group <= 1) return false;
  if (::kill(-group, 0) != 0) return errno == EPERM;
  // Some process of the group is there; it may only be one that has ended
  // and whose parent has not waited for it (an orphan under a parent that
  // never waits stays so), which does not count.
  // The member found running last time is looked at before all processes.
  if (member && *member > 0) {
    TProcessStat known;
    if (ReadProcessStat(*member, known) && known.Group == group && !Ended(known)) return true;
  }
  // Nothing could be read: taken as running.
  return ScanProcesses([&](int pid, const TProcessStat& stat) {
           if (stat.Group != group || Ended(stat)) return false;
           if (member) *member = pid;
           return true;
         }) != 0;
}

bool KernelRunsIn(const std::string& runDir) {
  struct stat dir;
  if (::stat(runDir.c_str(), &dir) != 0) return false;
  return ScanProcesses([&](int pid, const TProcessStat& stat) {
           if (stat.Name != kKernelName || Ended(stat)) return false;
           // The working directory, told by device and inode: the same
           // folder under any name.
           struct stat cwd;
           const std::string link = "/proc/" + IntToStr(pid) + "/cwd";
           return ::stat(link.c_str(), &cwd) == 0 && cwd.st_dev == dir.st_dev &&
                  cwd.st_ino == dir.st_ino;
         }) == 1;
}

bool ScriptAlive(int pid, const std::string& startTime, int group, int* member) {
  if (ProcessAlive(pid, startTime)) return true;
  if (pid <= 0 || group != pid) return false;
  TProcessStat stat;
  if (!startTime.empty() && ReadProcessStat(pid, stat) && stat.Start != startTime)
    return false;  // the number is another process's now: the group has gone
  return ProcessGroupAlive(group, member);
}

}  // namespace kirmel::fe
