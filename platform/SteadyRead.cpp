#include "platform/SteadyRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace kirmel::files {
namespace {

class TSystemClock final : public TReadClock {
 public:
  // The fine clock: a time stamp may be ahead of the coarse one by more
  // than its tick (stamps taken from the fine clock, as Linux 6.13 and later
  // give them), never ahead of this one.
  timespec Now() override {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }
  std::chrono::nanoseconds Tick() override {
    timespec res{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0) return std::chrono::milliseconds(10);
    return std::chrono::seconds(res.tv_sec) + std::chrono::nanoseconds(res.tv_nsec);
  }
  void Pause(std::chrono::nanoseconds d) override { std::this_thread::sleep_for(d); }
};

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// a - b.
std::chrono::nanoseconds Minus(const timespec& a, const timespec& b) {
  return std::chrono::seconds(a.tv_sec - b.tv_sec) +
         std::chrono::nanoseconds(a.tv_nsec - b.tv_nsec);
}

// The birth time of the file open at fd, when the file system tells it.
std::optional<timespec> Birth(int fd) {
  struct statx x;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &x) != 0 || !(x.stx_mask & STATX_BTIME))
    return std::nullopt;
  return timespec{static_cast<time_t>(x.stx_btime.tv_sec), static_cast<long>(x.stx_btime.tv_nsec)};
}

bool IsSealed(int fd, const struct stat& st) {
  const std::optional<timespec> born = Birth(fd);
  return born && Before(st.st_mtim, *born);
}

// Reads up to n bytes at `at` (or from the current offset when at < 0);
// the bytes read, or -1 (errno set).
ssize_t ReadSome(int fd, char* buffer, std::size_t n, off_t at) {
  for (;;) {
    const ssize_t got = at < 0 ? ::read(fd, buffer, n) : ::pread(fd, buffer, n, at);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

TReadClock& RealClock() {
  static TSystemClock clock;
  return clock;
}

bool TReadStamp::Take(int fd, TReadMode mode, TReadClock& clock) {
  mode_ = mode;
  unsure_ = false;
  std::chrono::nanoseconds waited{0};
  bool lookedAgain = false;
  // A file cut short shows its new size a moment before its new times (the
  // system sets them in that order): an empty file is looked at once more,
  // a tick later, before it is taken as it is.
  const auto taken = [&] {
    if (stat_.st_size != 0 || lookedAgain) return true;
    lookedAgain = true;
    clock.Pause(clock.Tick());
    return false;
  };
  for (;;) {
    const timespec now = clock.Now();
    if (::fstat(fd, &stat_) != 0) return false;
    regular_ = S_ISREG(stat_.st_mode);
    sealed_ = regular_ && IsSealed(fd, stat_);
    if (!regular_) return true;
    if (sealed_) {
      if (taken()) return true;
      continue;
    }
    const std::chrono::nanoseconds tick = clock.Tick();
    const std::chrono::nanoseconds age = Minus(now, stat_.st_ctim);
    const std::chrono::nanoseconds quiet =
        mode == TReadMode::Settled ? std::chrono::nanoseconds(kQuiet) : tick;
    // Dated ahead of the clock (no wait makes it older), or left alone.
    if (age < -tick || age >= quiet) {
      if (taken()) return true;
      continue;
    }
    if (mode == TReadMode::MayGrow || waited >= kSettleLimit) {
      unsure_ = true;
      return true;
    }
    const std::chrono::nanoseconds pause = std::min(quiet - age, kSettleLimit - waited);
    clock.Pause(pause);
    waited += pause;
  }
}

TReadState TReadStamp::State(int fd) const {
  if (!regular_) return TReadState::Same;
  struct stat now;
  if (::fstat(fd, &now) != 0 || now.st_dev != stat_.st_dev || now.st_ino != stat_.st_ino)
    return TReadState::Changed;
  if (now.st_size == stat_.st_size && Same(now.st_mtim, stat_.st_mtim) &&
      Same(now.st_ctim, stat_.st_ctim))
    return unsure_ ? TReadState::Changed : TReadState::Same;
  if (mode_ == TReadMode::MayGrow && now.st_size > stat_.st_size) return TReadState::Grew;
  return TReadState::Changed;
}

std::string NotAFile(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISLNK(mode)  ? "a symbolic link"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a device";
  return std::string("is ") + kind + ", not a file";
}

int OpenToRead(const std::string& path, std::string& reason) {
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
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) reason = std::strerror(error);
  if (!reason.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int OpenToRead(const std::string& path, TReadStamp& stamp, std::string& reason, TReadMode mode,
               TReadClock& clock) {
  const int fd = OpenToRead(path, reason);
  if (fd >= 0 && !stamp.Take(fd, mode, clock)) {
    reason = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadSteadily(TReadClock& clock, const std::function<bool()>& read) {
  for (int n = 1;; ++n) {
    if (read()) return true;
    if (n == kReads) return false;
    clock.Pause(kRereadPause);
  }
}

std::string ChangedWhileRead(const std::string& name) {
  return "Cannot read file \"" + name + "\": it changed while it was read";
}

bool Seal(int fd) {
  const std::optional<timespec> born = Birth(fd);
  if (!born) return false;
  timespec sealed = *born;
  if (sealed.tv_nsec > 0) {
    --sealed.tv_nsec;
  } else {
    --sealed.tv_sec;
    sealed.tv_nsec = 999999999;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, sealed};
  return ::futimens(fd, times) == 0;
}

bool SealFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool sealed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Seal(fd);
  ::close(fd);
  return sealed;
}

std::optional<std::string> ReadHead(const std::string& path, std::size_t limit,
                                    std::string& reason) {
  const int fd = OpenToRead(path, reason);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[64 * 1024];
  while (text.size() < limit) {
    const ssize_t n = ReadSome(fd, buffer, std::min(sizeof buffer, limit - text.size()), -1);
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::string> ReadTail(const std::string& path, std::size_t limit, bool& whole,
                                    std::string& reason) {
  const int fd = OpenToRead(path, reason);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t from = size > limit ? size - limit : 0;
  whole = from == 0;
  std::string text(static_cast<std::size_t>(size - from), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n =
        ReadSome(fd, text.data() + got, text.size() - got, static_cast<off_t>(from + got));
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

}  // namespace kirmel::files
