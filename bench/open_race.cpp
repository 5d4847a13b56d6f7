// Loads while another program changes a scenario file under them, measured.
//
//   kirmel_open_race fifo ROOT [N [PAUSE]]
//                                     N loads while another process puts a
//                                     named pipe in place of WLPA.INP and the
//                                     file back, again and again (each by a
//                                     rename, PAUSE microseconds after the
//                                     other, 100); counts the loads that took the
//                                     file, those refused for the pipe, those
//                                     refused because the file they read was
//                                     replaced meanwhile, others refused, and
//                                     loads that hung (no load ended for 10
//                                     seconds: the run stops)
//   kirmel_open_race rewrite ROOT [N [PAUSE]]
//                                     N loads while another process writes two
//                                     versions of WLPA.INP over it in turn, in
//                                     place (same length, 64-byte writes, no
//                                     truncation), PAUSE microseconds between
//                                     two versions (0); counts the loads of
//                                     each version, the loads that mixed the
//                                     two (wibot of one, coss of the other),
//                                     and the loads refused
//
// ROOT is a scratch folder (its SCENARIOS and PESTICIDES are made and
// emptied).  Exit status 0 when no load hung or mixed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "frontend/editor/Editor.h"

namespace {

namespace fs = std::filesystem;
using kirmel::fe::TKirmelEditor;
using Clock = std::chrono::steady_clock;

std::unique_ptr<TKirmelEditor> Editor(const std::string& root) {
  TKirmelEditor::TEnvironment env;
  env.Root = root;
  env.DecimalSeparator = '.';
  auto editor = std::make_unique<TKirmelEditor>(std::move(env));
  editor->Data().SetScenarioName("S");
  editor->Data().SetPesticideName("P");
  return editor;
}

// Saves the scenario with wibot 0.4 and coss 15 (version 0); the path of its
// WLPA.INP.
std::string Prepare(const std::string& root) {
  fs::remove_all(root + "/SCENARIOS");
  fs::create_directories(root + "/SCENARIOS");
  auto editor = Editor(root);
  editor->Data().Metrics().SetBottomWidth(0.4);
  editor->Data().Ditch().SetSuspendedSolids(15);
  editor->SaveScenario();
  return editor->Settings().ScenarioDir("S") + "/WLPA.INP";
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos || from.size() != to.size()) {
    std::fprintf(stderr, "cannot make the second version: %s\n", from.c_str());
    std::exit(2);
  }
  text.replace(at, from.size(), to);
}

// Stops the run when no load has ended for 10 seconds: a load hangs.
class TWatchdog {
 public:
  TWatchdog()
      : thread_([this] {
          while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (Clock::now() - Clock::time_point(Clock::duration(last_.load())) >
                std::chrono::seconds(10)) {
              std::printf("a load hung (nothing ended for 10 s after load %d)\n", loads_.load());
              std::fflush(stdout);
              ::kill(0, SIGKILL);
            }
          }
        }) {
    Tick(0);
  }
  ~TWatchdog() {
    done_ = true;
    thread_.join();
  }
  void Tick(int loads) {
    loads_ = loads;
    last_ = Clock::now().time_since_epoch().count();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<Clock::rep> last_{0};
  std::atomic<int> loads_{0};
  std::thread thread_;
};

// One load of the scenario "S"; `message` is what it said, "" when nothing.
bool Load(TKirmelEditor& reader, std::string& message) {
  message.clear();
  try {
    return reader.LoadScenario("S");
  } catch (const std::exception& e) {
    message = e.what();
    return false;
  }
}

template <class Change>
pid_t Start(Change change) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    change();
    ::_exit(0);
  }
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

int Fifo(const std::string& root, int n, int pauseMicroseconds) {
  const std::string path = Prepare(root);
  const std::string dir = fs::path(path).parent_path().string();
  const std::string text = Text(path);
  // The changer makes both in the scenario folder and renames them in, each
  // for about as long.
  const pid_t changer = Start([&] {
    const std::string pipe = dir + "/.pipe", file = dir + "/.file";
    for (;;) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
      if (pauseMicroseconds > 0) ::usleep(static_cast<useconds_t>(pauseMicroseconds));
      ::unlink(pipe.c_str());
      if (::mkfifo(pipe.c_str(), 0644) == 0) ::rename(pipe.c_str(), path.c_str());
      if (pauseMicroseconds > 0) ::usleep(static_cast<useconds_t>(pauseMicroseconds));
      ::rename(file.c_str(), path.c_str());
    }
  });
  int loaded = 0, pipes = 0, changed = 0, refused = 0;
  auto reader = Editor(root);
  std::string message;
  reader->SetMessageSink([&](const std::string& m) { message = m; });
  const auto start = Clock::now();
  {
    TWatchdog watchdog;
    for (int i = 0; i < n; ++i) {
      const bool ok = Load(*reader, message);
      if (ok) ++loaded;
      else if (message.find("it is a named pipe, not a file") != std::string::npos) ++pipes;
      else if (message.find("changed while it was read") != std::string::npos) ++changed;
      else {
        ++refused;
        if (refused <= 5) std::fprintf(stderr, "%s\n", message.c_str());
      }
      watchdog.Tick(i + 1);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Stop(changer);
  std::printf("%d loads while a named pipe and the file take turns (%d us apart): loaded %d, "
              "refused as a named pipe %d, refused as changed %d, refused otherwise %d, hung 0; "
              "%.1f s\n",
              n, pauseMicroseconds, loaded, pipes, changed, refused, seconds);
  return 0;
}

int Rewrite(const std::string& root, int n, int pauseMicroseconds) {
  const std::string path = Prepare(root);
  std::string versions[2] = {Text(path), Text(path)};
  Replace(versions[1], "wibot = 0.4", "wibot = 0.5");
  Replace(versions[1], "coss = 15.", "coss = 16.");
  const pid_t writer = Start([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    for (int v = 1;; v = 1 - v) {
      const std::string& text = versions[v];
      for (std::size_t at = 0; at < text.size(); at += 64)
        if (::pwrite(fd, text.data() + at, std::min<std::size_t>(64, text.size() - at),
                     static_cast<off_t>(at)) < 0)
          ::_exit(1);
      if (pauseMicroseconds > 0) ::usleep(static_cast<useconds_t>(pauseMicroseconds));
    }
  });
  int versionCount[2] = {0, 0}, mixed = 0, changed = 0, refused = 0;
  auto reader = Editor(root);
  std::string message;
  reader->SetMessageSink([&](const std::string& m) { message = m; });
  const auto start = Clock::now();
  {
    TWatchdog watchdog;
    for (int i = 0; i < n; ++i) {
      const bool ok = Load(*reader, message);
      watchdog.Tick(i + 1);
      if (!ok) {
        if (message.find("changed while it was read") != std::string::npos) {
          ++changed;
        } else {
          ++refused;
          if (refused <= 5) std::fprintf(stderr, "%s\n", message.c_str());
        }
        continue;
      }
      const double wibot = reader->Data().Metrics().BottomWidth();
      const double coss = reader->Data().Ditch().SuspendedSolids();
      if (wibot == 0.4 && coss == 15) ++versionCount[0];
      else if (wibot == 0.5 && coss == 16) ++versionCount[1];
      else ++mixed;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Stop(writer);
  std::printf("%d loads while the file is rewritten in place (%d us between versions): "
              "version 1 %d, version 2 %d, mixed %d, refused as changed %d, refused otherwise "
              "%d; %.1f s\n",
              n, pauseMicroseconds, versionCount[0], versionCount[1], mixed, changed, refused,
              seconds);
  return mixed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s fifo|rewrite ROOT [N [PAUSE]]\n", argv[0]);
    return 2;
  }
  ::setpgid(0, 0);  // the watchdog ends the changer with the run
  const std::string mode = argv[1], root = argv[2];
  const int n = argc > 3 ? std::atoi(argv[3]) : 2000;
  if (mode == "fifo") return Fifo(root, n, argc > 4 ? std::atoi(argv[4]) : 100);
  if (mode == "rewrite") return Rewrite(root, n, argc > 4 ? std::atoi(argv[4]) : 0);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
