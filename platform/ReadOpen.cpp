#include "platform/ReadOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kirmel::files {
namespace {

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

// A change time that the tick of `start`, or a later one, may have given: a
// change at that time may have left the times as they were.  A time more
// than a second ahead belongs to a clock that was set back; no wait helps
// there, and only the comparison of the stamps is left.
bool Unsettled(const timespec& changed, const timespec& start) {
  const timespec limit{start.tv_sec + 1, start.tv_nsec};
  return !Before(changed, start) && !Before(limit, changed);
}

// Waits of a millisecond for the tick to pass: enough for a tick of 10 ms
// twice over.
constexpr int kTickWaits = 20;

}  // namespace

std::string NotAFile(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISLNK(mode)  ? "a symbolic link"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a device";
  return std::string("is ") + kind + ", not a file";
}

bool TReadStamp::Take(int fd) {
  for (int wait = 0;; ++wait) {
    start_ = CoarseNow();
    if (::fstat(fd, &stat_) != 0) return false;
    if (!Unsettled(stat_.st_ctim, start_) || wait == kTickWaits) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool TReadStamp::Changed(int fd) const {
  struct stat now;
  if (::fstat(fd, &now) != 0) return true;
  return now.st_dev != stat_.st_dev || now.st_ino != stat_.st_ino ||
         now.st_size != stat_.st_size || !Same(now.st_mtim, stat_.st_mtim) ||
         !Same(now.st_ctim, stat_.st_ctim) || Unsettled(now.st_ctim, start_);
}

int OpenToRead(const std::string& path, TReadStamp& stamp, std::string& reason) {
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
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !stamp.Take(fd))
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
