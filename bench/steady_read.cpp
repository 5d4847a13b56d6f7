// Reading files steadily (platform/SteadyRead.h), measured.
//
//   kirmel_steady_read save-load ROOT [N]
//       N times: the scenario saved, then loaded at once by the same program.
//       Prints how many loads waited for a file to be left alone, how long
//       (median and longest of those that waited) and the load times.
//   kirmel_steady_read save-run ROOT [N [KERNEL]]
//       N times: the scenario, the pesticide and the names file saved, then
//       the ten input files and the names file opened at once by the
//       data-file library as the kernel opens them (RDINIT).  Prints the same
//       counts.  With KERNEL (a KIRMEL_12): the kernel run N times on the
//       saved files at once after each save, and N times 300 ms after it,
//       with the run times (a short run: 1 day of the default model).
//   kirmel_steady_read measured DIR [N [GAP_MS [truncate]]]
//       N reads of a measured-data file (400 records) while another process
//       writes two versions of it in turn in place (same length, 256-byte
//       writes 1 to 3 ms apart, then a pause of 0 to GAP_MS ms, 300; with
//       "truncate" each version is written after the file was cut to
//       nothing).  Prints the reads taken whole (of each version), taken
//       but not one whole version ("mixed": must be 0), refused as changed
//       while read, and refused otherwise (a fault blamed on the file: must
//       be 0), and the read times.
//
// ROOT and DIR are scratch folders.  Exit status 0 when no read mixed two
// versions or blamed a file for another program's writes.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datafile/Rd.h"
#include "frontend/editor/Editor.h"
#include "frontend/viewer/Measure.h"
#include "platform/Env.h"
#include "platform/SteadyRead.h"
#include "platform/Stop.h"

namespace {

namespace fs = std::filesystem;
using namespace kirmel;
using Clock = std::chrono::steady_clock;

// The system's clock, with the pauses of the reads added up.
class TCountingClock : public files::TReadClock {
 public:
  timespec Now() override { return files::RealClock().Now(); }
  std::chrono::nanoseconds Tick() override { return files::RealClock().Tick(); }
  void Pause(std::chrono::nanoseconds d) override {
    paused += d;
    files::RealClock().Pause(d);
  }
  std::chrono::nanoseconds paused{0};
};

double Ms(std::chrono::nanoseconds d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void Report(const char* what, int n, const std::vector<double>& waits,
            const std::vector<double>& times) {
  std::printf("%s: %d of %d waited (median %.1f ms, longest %.1f ms); time median %.1f ms, "
              "longest %.1f ms\n",
              what, static_cast<int>(waits.size()), n, Median(waits), Max(waits), Median(times),
              Max(times));
}

std::unique_ptr<fe::TKirmelEditor> Editor(const std::string& root) {
  for (const char* sub : {"SCENARIOS", "PESTICIDES", "RUNS", "GUI"})
    fs::create_directories(root + "/" + sub);
  fe::TKirmelEditor::TEnvironment env;
  env.Root = root;
  env.DecimalSeparator = '.';
  auto editor = std::make_unique<fe::TKirmelEditor>(std::move(env));
  editor->Data().SetScenarioName("S");
  editor->Data().SetPesticideName("P");
  fs::create_directories(editor->Settings().ScenarioDir("S"));
  fs::create_directories(editor->Settings().PesticideDir("P"));
  return editor;
}

// Another value each time, so that every save writes new files.
void Vary(fe::TKirmelEditor& editor, int i) {
  editor.Data().Ditch().SetSuspendedSolids(10 + (i % 50));
}

int SaveLoad(const std::string& root, int n) {
  auto editor = Editor(root);
  TCountingClock clock;
  editor->InputParser().SetClock(clock);
  std::vector<double> waits, times;
  for (int i = 0; i < n; ++i) {
    Vary(*editor, i);
    editor->SaveScenario();
    clock.paused = {};
    const auto start = Clock::now();
    if (!editor->LoadScenario("S")) {
      std::fprintf(stderr, "load %d failed\n", i);
      return 1;
    }
    times.push_back(Ms(Clock::now() - start));
    if (clock.paused.count() > 0) waits.push_back(Ms(clock.paused));
  }
  Report("save, then load at once", n, waits, times);
  return 0;
}

// The kernel's opens of its input files through the data-file library.
double OpenAsTheKernel(fe::TKirmelEditor& editor, const std::string& work, TCountingClock& clock) {
  std::istringstream in;
  std::ostringstream out;
  Env env(in, out);
  env.setReadClock(clock);
  const fs::path old = fs::current_path();
  fs::current_path(work);
  const auto start = Clock::now();
  try {
    Rd rd(env);
    int unit = 30;
    rd.RDINIT(unit, 0, editor.FilesInpPath());
    for (const fe::TKirmelEditor::TInputFile& file : editor.InputFiles())
      rd.RDINIT(unit += 2, 0, file.Path);
    rd.RDDTMP(98);
  } catch (const Stop&) {
    std::fprintf(stderr, "%s", out.str().c_str());
  }
  const double ms = Ms(Clock::now() - start);
  fs::current_path(old);
  return ms;
}

double RunKernel(const std::string& kernel, const std::string& dir, const std::string& names) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    ::execl(kernel.c_str(), kernel.c_str(), names.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "the kernel failed\n");
  return Ms(Clock::now() - start);
}

int SaveRun(const std::string& root, int n, const std::string& kernel) {
  auto editor = Editor(root);
  editor->Data().TotalTime().SetTime(1, 0, 0, 0);
  const std::string work = root + "/work";
  fs::create_directories(work);
  fs::create_directories(fs::path(editor->FilesInpPath()).parent_path());
  TCountingClock clock;
  std::vector<double> waits, times;
  auto save = [&](int i) {
    Vary(*editor, i);
    editor->SaveScenario();
    editor->SavePesticide();
    editor->WriteFilesInp();
  };
  for (int i = 0; i < n; ++i) {
    save(i);
    clock.paused = {};
    times.push_back(OpenAsTheKernel(*editor, work, clock));
    if (clock.paused.count() > 0) waits.push_back(Ms(clock.paused));
  }
  Report("save, then the kernel's opens of its 11 files at once", n, waits, times);
  if (kernel.empty()) return 0;
  const std::string runDir = fs::path(editor->FilesInpPath()).parent_path().string();
  for (const int pauseMs : {0, 300}) {
    std::vector<double> runs;
    for (int i = 0; i < n; ++i) {
      save(i);
      if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      runs.push_back(RunKernel(kernel, runDir, editor->FilesInpPath()));
    }
    std::printf("save, then a kernel run %s: median %.1f ms, longest %.1f ms\n",
                pauseMs ? "300 ms later" : "at once", Median(runs), Max(runs));
  }
  return 0;
}

// A measured-data file of 400 records whose concentrations are all `c`.
std::string MeasuredVersion(int c) {
  std::string text = "* start end distance concentration deviation\n";
  char line[96];
  for (int i = 0; i < 400; ++i) {
    std::snprintf(line, sizeof line, "%8.3f %8.3f %8.1f %10.4f %8.4f\n", 1.0 + i / 20, 1.5 + i / 20,
                  10.0 * (i % 20), static_cast<double>(c), 0.1);
    text += line;
  }
  return text;
}

[[noreturn]] void Rewriter(const std::string& path, const std::string versions[2], int gapMs,
                           bool truncate) {
  std::mt19937 random(12345);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  for (int v = 1;; v = 1 - v) {
    const std::string& text = versions[v];
    if (truncate && ::ftruncate(fd, 0) != 0) ::_exit(2);
    for (std::size_t at = 0; at < text.size(); at += 256) {
      const std::size_t n = std::min<std::size_t>(256, text.size() - at);
      if (::pwrite(fd, text.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
        ::_exit(2);
      std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 2001));
    }
    if (gapMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(random() % (gapMs + 1)));
  }
}

int Measured(const std::string& dir, int n, int gapMs, bool truncate) {
  fs::create_directories(dir);
  const std::string versions[2] = {MeasuredVersion(1), MeasuredVersion(2)};
  const std::string path = dir + "/river.dat";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << versions[0];
  }
  std::fflush(nullptr);
  const pid_t writer = ::fork();
  if (writer == 0) Rewriter(path, versions, gapMs, truncate);
  std::mt19937 random(54321);
  int whole[2] = {0, 0}, mixed = 0, changed = 0, blamed = 0;
  std::vector<double> times;
  std::string example;
  for (int i = 0; i < n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 50));
    std::vector<std::string> messages;
    fe::TReadContext context([&](const std::string& m) { messages.push_back(m); }, '.');
    fe::TWLMeasure list;
    const auto start = Clock::now();
    const bool read = list.ReadFile(path, context);
    times.push_back(Ms(Clock::now() - start));
    if (!read) {
      if (messages.size() == 1 && messages[0] == files::ChangedWhileRead(path)) {
        ++changed;
      } else {
        ++blamed;
        if (example.empty() && !messages.empty()) example = messages[0];
      }
      continue;
    }
    int of[3] = {0, 0, 0};
    for (const fe::TWLMeasureRecord& r : list.Items())
      ++of[r.Concentration == 1 ? 1 : r.Concentration == 2 ? 2 : 0];
    if (list.Count() == 400 && of[1] == 400)
      ++whole[0];
    else if (list.Count() == 400 && of[2] == 400)
      ++whole[1];
    else {
      ++mixed;
      std::printf("  taken mixed or short: %d records, %d of version 1, %d of version 2\n",
                  list.Count(), of[1], of[2]);
    }
  }
  ::kill(writer, SIGTERM);
  ::waitpid(writer, nullptr, 0);
  std::printf("%d reads beside a writer (256-byte writes 1-3 ms apart, pauses up to %d ms%s):\n",
              n, gapMs, truncate ? ", each version after a cut to nothing" : "");
  std::printf("  whole: %d of version 1, %d of version 2; mixed: %d; refused as changed while"
              " read: %d; refused otherwise: %d\n",
              whole[0], whole[1], mixed, changed, blamed);
  if (!example.empty()) std::printf("  a refusal: %s\n", example.c_str());
  std::printf("  read time median %.1f ms, longest %.1f ms\n", Median(times), Max(times));
  return mixed == 0 && blamed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto number = [&](std::size_t i, int fallback) {
    return args.size() > i ? std::atoi(args[i].c_str()) : fallback;
  };
  if (args.size() >= 2 && args[0] == "save-load") return SaveLoad(args[1], number(2, 200));
  if (args.size() >= 2 && args[0] == "save-run")
    return SaveRun(args[1], number(2, 200), args.size() > 3 ? args[3] : "");
  if (args.size() >= 2 && args[0] == "measured")
    return Measured(args[1], number(2, 300), number(3, 300),
                    args.size() > 4 && args[4] == "truncate");
  std::fprintf(stderr,
               "usage: kirmel_steady_read save-load ROOT [N]\n"
               "       kirmel_steady_read save-run ROOT [N [KERNEL]]\n"
               "       kirmel_steady_read measured DIR [N [GAP_MS [truncate]]]\n");
  return 2;
}
