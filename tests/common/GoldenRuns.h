// The kernel's golden runs under tests/data/kernel/golden, as the tests of
// the results viewer use them: their folders and files, and copies.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SteadyRead.h"

namespace kirmel::test {

// The folder of golden run `run`, which holds the kernel's output files.
inline std::string GoldenRunDir(const std::string& run) {
  return std::string(KIRMEL_TEST_DATA) + "/kernel/golden/" + run + "/expected";
}

// File `file` of golden run `run`.
inline std::string Golden(const std::string& run, const std::string& file) {
  return GoldenRunDir(run) + "/" + file;
}

// Copies the files of golden run `run` into `dir`, made when missing, all
// but those named in `without`.
inline void CopyGoldenRun(const std::string& run, const std::filesystem::path& dir,
                          const std::vector<std::string>& without = {}) {
  std::filesystem::create_directories(dir);
  for (const auto& entry : std::filesystem::directory_iterator(GoldenRunDir(run))) {
    const std::string name = entry.path().filename().string();
    if (std::find(without.begin(), without.end(), name) == without.end()) {
      std::filesystem::copy_file(entry.path(), dir / name);
      files::SealFile((dir / name).string());  // a whole copy, read at once
    }
  }
}

// Makes the run in `dir` (a copy of a golden run) what a kernel stopped
// after output time `last` (d) leaves: every time-series file keeps its
// header and its rows up to that time, and nothing after them (the exposure
// files lose their table of maxima, which the kernel writes at the end).
inline void StopRunAfter(const std::filesystem::path& dir, double last) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".out" || name == "input.out" || name == "message.out" ||
        name.rfind("ic", 0) == 0)
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string kept;
    bool rows = false;
    for (std::string line; std::getline(in, line);) {
      double time = 0;
      const bool row = std::sscanf(line.c_str(), "%lf", &time) == 1;
      if (rows && (!row || time > last + 1e-9)) break;  // past the stop
      if (row && time > last + 1e-9) break;
      rows = rows || row;
      kept += line + "\n";
    }
    in.close();
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << kept;
    files::SealFile(entry.path().string());
  }
}

}  // namespace kirmel::test
