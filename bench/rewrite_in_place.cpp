// The other program of bench/input_race.sh: saves a file in place, again and
// again, alternately with the bytes of two versions of one length, in 64-byte
// writes and without truncating it, as a program that writes over its file
// does.  It ends on SIGTERM or SIGINT and then prints how many versions it
// wrote and how often other programs opened the file meanwhile (inotify).
//
//   kirmel_rewrite TARGET VERSION1 VERSION2 [PAUSE_US]
//
// PAUSE_US: microseconds to wait after each version (default 0: none).
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the opens that inotify reported so far.
long drainOpens(int fd) {
  long opens = 0;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return opens;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->mask & IN_OPEN) ++opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s TARGET VERSION1 VERSION2 [PAUSE_US]\n", argv[0]);
    return 2;
  }
  const std::string versions[2] = {slurp(argv[2]), slurp(argv[3])};
  if (versions[0].empty() || versions[0].size() != versions[1].size()) {
    std::fprintf(stderr, "the two versions must be non-empty and of one length\n");
    return 2;
  }
  const long pause = argc > 4 ? std::atol(argv[4]) : 0;
  const int fd = ::open(argv[1], O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  // Watched after its own open: every open counted is another program's.
  // Closes are watched too: inotify merges an event with an equal one
  // queued just before it, and an open and a close are not equal.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, argv[1], IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    std::perror("inotify");
    return 2;
  }
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  long written = 0;
  long opens = 0;
  for (int v = 0; !stopRequested; v = 1 - v) {
    const std::string& text = versions[v];
    for (std::size_t at = 0; at < text.size(); at += 64) {
      const std::size_t n = text.size() - at < 64 ? text.size() - at : 64;
      if (::pwrite(fd, text.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
        std::perror("pwrite");
        return 1;
      }
    }
    ++written;
    if ((written & 255) == 0) opens += drainOpens(watch);
    if (pause > 0) ::usleep(static_cast<useconds_t>(pause));
  }
  // The file is left as version 1, whole.
  if (::pwrite(fd, versions[0].data(), versions[0].size(), 0) != static_cast<ssize_t>(versions[0].size()))
    return 1;
  opens += drainOpens(watch);
  ::close(fd);
  std::printf("versions written %ld, opens by other programs %ld\n", written, opens);
  return 0;
}
