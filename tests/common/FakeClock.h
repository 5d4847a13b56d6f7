// A clock for the steady reads (files::TReadClock) that a test drives: its
// time moves only when the test sets it or a read pauses, and every pause
// is kept instead of slept.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/SteadyRead.h"

namespace kirmel::test {

struct FakeClock : files::TReadClock {
  timespec now{};
  std::chrono::nanoseconds tick = std::chrono::milliseconds(4);
  std::vector<std::chrono::nanoseconds> pauses;
  // Runs after each pause (a test changes a file here).
  std::function<void(std::chrono::nanoseconds)> onPause;

  FakeClock() { Late(); }

  timespec Now() override { return now; }
  std::chrono::nanoseconds Tick() override { return tick; }
  void Pause(std::chrono::nanoseconds d) override {
    pauses.push_back(d);
    now = Plus(now, d);
    if (onPause) onPause(d);
  }

  // An hour after the system's present: every file is long left alone.
  void Late() {
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += 3600;
  }
  // `after` past the last change (status-change time) of the file at `path`
  // (negative: before it).
  void AfterChangeOf(const std::string& path, std::chrono::nanoseconds after) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    now = Plus(st.st_ctim, after);
  }
  // The pauses, in all.
  std::chrono::nanoseconds Paused() const {
    std::chrono::nanoseconds sum{0};
    for (auto d : pauses) sum += d;
    return sum;
  }

  static timespec Plus(timespec t, std::chrono::nanoseconds d) {
    long long ns = static_cast<long long>(t.tv_nsec) + d.count();
    t.tv_sec += static_cast<time_t>(ns / 1000000000);
    ns %= 1000000000;
    if (ns < 0) {
      ns += 1000000000;
      --t.tv_sec;
    }
    t.tv_nsec = static_cast<long>(ns);
    return t;
  }
};

}  // namespace kirmel::test
