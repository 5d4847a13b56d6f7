// The run marker: its text, whether it names a script that still runs, and
// its creation.
#include "frontend/editor/Run.h"
#include "frontend/editor/RunShared.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "frontend/editor/Directories.h"
#include "frontend/model/Numbers.h"
#include "platform/Printable.h"

namespace kirmel::fe {
namespace {

namespace fs = std::filesystem;
using namespace runs;

// A marker that names no process yet is taken as a script still starting
// for this long after it was written.
constexpr auto kStartingGrace = std::chrono::seconds(30);
// The most of a marker that is read.
constexpr std::size_t kMarkerLimit = 1024 * 1024;

}  // namespace

namespace runs {

// Creates the marker only when there is none; false with errno EEXIST when
// there is one.  Throws EInOutError when it cannot be written.
bool CreateMarker(const std::string& path, const std::string& text) {
  errno = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw EInOutError("Cannot create the run marker \"" + path + "\"" + ErrnoText(errno));
  }
  std::size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(path.c_str());
    throw EInOutError("Cannot create the run marker \"" + path + "\"" + ErrnoText(error));
  }
  return true;
}

}  // namespace runs

TRunMarker ParseRunMarker(std::string_view text) {
  TRunMarker m;
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    if (StartsWith(line, "pid ")) {
      std::istringstream in{std::string(line.substr(4))};
      std::string pid, start, group;
      in >> pid >> start >> group;
      int value = 0;
      if (TryStrToInt(pid, value) && value > 0) {
        m.Pid = value;
        m.StartTime = start;
        m.Group = TryStrToInt(group, value) && value > 0 ? value : 0;
      }
    } else if (StartsWith(line, "dir ")) {
      m.RunDir = std::string(line.substr(4));
    } else if (StartsWith(line, "batch ")) {
      m.BatchFile = std::string(line.substr(6));
    } else if (m.Id.empty() && !Trim(line).empty()) {
      m.Id = std::string(line);
    }
  }
  return m;
}

std::optional<TRunMarker> ReadRunMarker(const std::string& path) {
  bool ok = false;
  const std::string text = ReadSmallFile(path, kMarkerLimit, ok);
  if (!ok) return std::nullopt;
  return ParseRunMarker(text);
}

bool RunStillWriting(const std::string& markerPath, const std::string& runDir) {
  const std::optional<TRunMarker> m = ReadRunMarker(markerPath);
  return m && m->Pid > 0 && !m->RunDir.empty() && SameDirectory(m->RunDir, runDir) &&
         !ReadRunStatus(m->RunDir, m->Id) && ScriptAlive(m->Pid, m->StartTime, m->Group);
}

std::string LiveRunProblem(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (!fs::exists(st)) return {};
  bool ok = false;
  std::string reason;
  const std::string text = ReadSmallFile(path, kMarkerLimit, ok, &reason);
  if (!ok)
    return "The run marker \"" + ShownText(path) + "\" cannot be read (" + reason +
           "), so it is not known whether KIRMEL is still running.";
  const TRunMarker m = ParseRunMarker(text);
  bool alive = false;
  bool scriptGone = false;  // only what it started runs on
  if (m.Pid > 0) {
    alive = ScriptAlive(m.Pid, m.StartTime, m.Group);
    scriptGone = alive && !ProcessAlive(m.Pid, m.StartTime);
  } else {
    // No process yet: a script that is starting, or a marker of an earlier
    // version that does not name its process.
    const auto written = fs::last_write_time(path, ec);
    alive = !ec && fs::file_time_type::clock::now() - written < kStartingGrace;
  }
  if (!alive) {
    // Only the marker that was judged; a new one stays.
    bool again = false;
    if (ReadSmallFile(path, kMarkerLimit, again) == text && again) fs::remove(path, ec);
    return {};
  }
  std::string what;
  if (!m.RunDir.empty())
    what = "KIRMEL is still running in the run directory \"" + ShownText(m.RunDir) + "\"";
  else if (!m.BatchFile.empty())
    what = "The batch file \"" + ShownText(m.BatchFile) + "\" is still running";
  else
    what = "KIRMEL is still running";
  if (!scriptGone) {
    if (m.Pid > 0) what += " (process " + IntToStr(m.Pid) + ")";
    return what + "." + kCR +
           "Wait until it has ended, or close its window, before starting another run.";
  }
  // Its script and window are gone: what it started is named, and how to
  // end that.
  what += "." + kCR + "Its script and its window are gone, but ";
  std::string name;
  if (const int pid = LiveGroupProcess(m.Group, name); pid > 0)
    return what + ShownText(name) + " (process " + IntToStr(pid) +
           "), which it started, still runs." + kCR +
           "Wait until it has ended, or end it with the command \"kill " + IntToStr(pid) +
           "\", before starting another run.";
  return what + "processes that it started (process group " + IntToStr(m.Group) + ") still run." +
         kCR + "Wait until they have ended, or end them with the command \"kill -- -" +
         IntToStr(m.Group) + "\", before starting another run.";
}

bool MarkerHolds(const std::string& path, const std::string& id) {
  bool ok = false;
  const std::string text = ReadSmallFile(path, kMarkerLimit, ok);
  for (std::string_view line : Lines(text))
    if (line == id) return true;
  return false;
}

}  // namespace kirmel::fe
