#include "platform/ReadOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kirmel::files {
namespace {

// How long a file must have been left alone before it is read: longer than
// the system's clock tick (4 ms or 10 ms) many times over, and than the
// hold-ups of a writer by the scheduler (measured on a busy virtual machine:
// a program writing without a pause stood still for more than 20 ms twice
// in 5 s, for 30 ms at most).
constexpr std::chrono::milliseconds kQuiet{100};
// How soon after a file was made its last change must be for the file to
// count as written once, when it was made.
constexpr std::chrono::milliseconds kFresh{2};

timespec CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

timespec Plus(const timespec& t, std::chrono::nanoseconds d) {
  const long long ns = static_cast<long long>(t.tv_nsec) + d.count();
  timespec r{t.tv_sec + static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  if (r.tv_nsec < 0) {
    r.tv_nsec += 1000000000;
    --r.tv_sec;
  }
  return r;
}

// A change time within `quiet` before `start`, or after it: the file may be
// in the middle of being written (a writer that was held up between two of
// its writes leaves it as it was), or a change at that time may have left
// the times as they were.  A time more than a second ahead belongs to a
// clock that was set back; no wait helps there, and only the comparison of
// the stamps is left.
bool Unsettled(const timespec& changed, const timespec& start, std::chrono::milliseconds quiet) {
  return !Before(changed, Plus(start, -quiet)) &&
         !Before(Plus(start, std::chrono::seconds(1)), changed);
}

// A file that has not changed since it was written when it was made (as
// every file a save writes): nothing writes it in place, and only the tick
// of its last change is waited for.
bool Fresh(int fd, const struct stat& st) {
  struct statx x;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &x) != 0 || !(x.stx_mask & STATX_BTIME))
    return false;
  const timespec made{static_cast<time_t>(x.stx_btime.tv_sec),
                      static_cast<long>(x.stx_btime.tv_nsec)};
  return !Before(st.st_ctim, made) && Before(st.st_ctim, Plus(made, kFresh));
}

}  // namespace

std::string NotAFile(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISLNK(mode)  ? "a symbolic link"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a device";
  return std::string("is ") + kind + ", not a file";
}

bool TReadStamp::Take(int fd, bool settle) {
  // At most a little longer than the quiet time: a file that is written on
  // and on is read as it is, and found to have changed.
  for (int wait = 0;; ++wait) {
    start_ = CoarseNow();
    if (::fstat(fd, &stat_) != 0) return false;
    quiet_ = settle && !Fresh(fd, stat_) ? kQuiet : std::chrono::milliseconds(0);
    if (!settle || !Unsettled(stat_.st_ctim, start_, quiet_) || wait == kQuiet.count() + 5)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool TReadStamp::Changed(int fd) const {
  struct stat now;
  if (::fstat(fd, &now) != 0) return true;
  return now.st_dev != stat_.st_dev || now.st_ino != stat_.st_ino ||
         now.st_size != stat_.st_size || !Same(now.st_mtim, stat_.st_mtim) ||
         !Same(now.st_ctim, stat_.st_ctim) || Unsettled(now.st_ctim, start_, quiet_);
}

int OpenToRead(const std::string& path, TReadStamp& stamp, std::string& reason, bool settle) {
  reason.clear();
  // Without blocking: a named pipe would wait for a writer, a device perhaps
  // for its medium.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      reason = std::string("it is a symbolic link whose target cannot be used: ") +
               std::strerror(error);
    else
      reason = std::strerror(error);
    return -1;
  }
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "it " + NotAFile(st.st_mode);
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !stamp.Take(fd, settle))
      error = errno;
  }
  if (error != 0) reason = std::strerror(error);
  if (!reason.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace kirmel::files
