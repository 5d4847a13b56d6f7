// Shared set-up of the data-file library tests: a private directory that is
// also the working directory (cache files land there), a console captured in
// strings with empty input, and one library instance whose reads go by a
// clock of the test's (see FakeClock).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>

#include "common/FakeClock.h"
#include "common/TempDir.h"
#include "datafile/Rd.h"
#include "platform/Env.h"
#include "platform/Stop.h"

namespace kirmel::test {

struct RdFixture : ::testing::Test {
  TempDir dir;
  ScopedCwd cwd{dir.path()};
  std::istringstream in;
  std::ostringstream out;
  Env env{in, out};
  Rd rd{env};
  // The clock of the library's reads: an hour late, so that files written
  // just now are read at once; its pauses are kept, not slept.
  FakeClock clock;
  bool clockSet = [this] {
    env.setReadClock(clock);
    return true;
  }();

  // Writes a data file into the directory and returns its path.
  std::string data(const std::string& name, const std::string& text) { return dir.write(name, text); }

  // Runs fn, expecting a stop; returns its exit status (-1 when none came).
  int stops(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const Stop& s) {
      return s.status;
    }
    return -1;
  }
  std::string console() const { return out.str(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() / name); }
};

}  // namespace kirmel::test
