// How the viewer's windows read a run: a window opened again finds its
// files in the cache, a damaged file is named once a window with where it
// stopped and no wrong number is shown, and a long read shows a progress
// dialog whose Cancel keeps the window from opening and changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "common/GoldenRuns.h"
#include "common/TempDir.h"
#include "frontend/editor/Run.h"
#include "frontend/model/Numbers.h"
#include "frontend/qt/StringGrid.h"
#include "frontend/viewer/OutputCache.h"
#include "frontend/viewer/windows/ChartPanel.h"
#include "frontend/viewer/windows/Compare.h"
#include "frontend/viewer/windows/CompareConc.h"
#include "frontend/viewer/windows/ConcentrationGraph.h"
#include "frontend/viewer/windows/ConcentrationTimeGraph.h"
#include "frontend/viewer/windows/GraphMenu.h"
#include "frontend/viewer/windows/MassBalanceForms.h"
#include "frontend/viewer/windows/ReadProgress.h"
#include "qtcommon/OnModal.h"
#include "qtcommon/ViewerWindowsFixture.h"
#include "qtcommon/Widgets.h"

namespace kirmel::test {
namespace {

namespace fs = std::filesystem;
using namespace kirmel::viewer;

// Presses Cancel in the progress dialog as soon as it shows, or once it
// reads a file whose name holds `at`; counts the dialogs it saw.
class TCancelReads : public QObject {
 public:
  explicit TCancelReads(QString at = {}) : at_(std::move(at)) { qApp->installEventFilter(this); }
  ~TCancelReads() override { qApp->removeEventFilter(this); }
  int Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* progress = qobject_cast<QProgressDialog*>(watched);
      if (progress && progress != last_) {  // a dialog may show again as it goes
        last_ = progress;
        ++shown_;
        EXPECT_EQ(progress->objectName(), "ReadProgress");
        EXPECT_TRUE(progress->labelText().startsWith("Reading ")) << progress->labelText().toStdString();
        auto* poll = new QTimer(progress);
        QObject::connect(poll, &QTimer::timeout, progress, [this, progress, poll] {
          if (!progress->labelText().contains(at_)) return;
          poll->stop();
          for (QPushButton* b : progress->findChildren<QPushButton*>())
            if (b->text() == "Cancel") b->click();
        });
        poll->start(0);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString at_;
  QProgressDialog* last_ = nullptr;
  int shown_ = 0;
};

// The progress dialog shows at a read's first block while it lives.
class ScopedNoProgressDelay {
 public:
  ScopedNoProgressDelay() : old_(ReadProgressDelay()) { SetReadProgressDelay(0); }
  ~ScopedNoProgressDelay() { SetReadProgressDelay(old_); }

 private:
  int old_;
};

// The lines of a message, split at its CRs.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
    lines.push_back(text.substr(start, cr - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The notice of a run of the example (30 d) whose files end at `reached`
// ("": hold none), with the lines that say where KIRMEL said why.
std::string StoppedNotice(const std::string& run, const std::string& reached,
                          const std::string& why) {
  return "The output files of this run (\"" + run + "\") " +
         (reached.empty() ? "hold no output time" : "end at " + reached) +
         "; it was set to simulate 30.00 d.\r" + (why.empty() ? "" : why + "\r") +
         "The graphs show the output times written.";
}
std::string SeeMessages(const std::string& run) {
  return "See the messages in \"" + run + "/message.out\".";
}

// The root the front end uses while it lives.
class ScopedRoot {
 public:
  explicit ScopedRoot(const std::string& root) {
    if (const char* old = std::getenv("KIRMEL_ROOT")) old_ = old;
    setenv("KIRMEL_ROOT", root.c_str(), 1);
  }
  ~ScopedRoot() {
    if (old_)
      setenv("KIRMEL_ROOT", old_->c_str(), 1);
    else
      unsetenv("KIRMEL_ROOT");
  }

 private:
  std::optional<std::string> old_;
};

// A copy of the example's run whose water-layer file and both sediment
// files stop inside a line, as when the kernel was stopped (or is still
// writing): what the concentration graph should show of it.
class CutRun {
 public:
  explicit CutRun(const TempDir& run) : run_(run) {
    const std::string wl = readFile(run.file("wlsoco.out"));
    const std::string wlCut = wl.substr(0, wl.size() * 6 / 10);
    run.write("wlsoco.out", wlCut);
    wlLines_ = std::count(wlCut.begin(), wlCut.end(), '\n') + 1;
    complete_ = static_cast<int>((wlLines_ - 1 - 12) / 80);  // blocks before the cut line
    for (const char* name : {"wbsco001.out", "wbsco080.out"}) {
      const std::string sed = readFile(run.file(name));
      run.write(name, sed.substr(0, sed.size() / 2 + 7));
    }
  }
  int CompleteBlocks() const { return complete_; }
  // The last complete block's time, as a series title.
  std::string LastTime() const { return fe::Format("%.2f d", {0.5 * (complete_ - 1)}, '.'); }
  // The time of the block the kernel was writing when the water-layer file
  // was cut.
  double CutTime() const { return 0.5 * complete_; }
  // The message names the three files, each once, by their names on disk.
  void ExpectNamed(const std::string& message) const {
    const std::vector<std::string> lines = Lines(message);
    ASSERT_EQ(lines.size(), 3u) << message;
    EXPECT_EQ(lines[0], run_.file("wlsoco.out") + ", line " + std::to_string(wlLines_) +
                            ": the file ends inside this line (it has no line end)");
    EXPECT_EQ(lines[1].rfind(run_.file("wbsco001.out") + ", line ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(run_.file("wbsco080.out") + ", line ", 0), 0u) << lines[2];
    EXPECT_EQ(message.find(".OUT"), std::string::npos) << message;
  }

 private:
  const TempDir& run_;
  long wlLines_ = 0;
  int complete_ = 0;
};

class ReadingWindows : public ViewerWindowsFixture {
 protected:
  ReadingWindows() { fe::TOutputCache::Viewer().Clear(); }
  ~ReadingWindows() override { fe::TOutputCache::Viewer().Clear(); }
};

// Opened again, a window reads nothing; a file changed since is read
// again.
TEST_F(ReadingWindows, AWindowOpenedAgainReadsFromTheCache) {
  TempDir run;
  CopyGoldenRun("example", run.path());
  fe::TOutputCache& cache = fe::TOutputCache::Viewer();
  TGraphMenuForm menu;
  menu.OutputDir = run.str();
  menu.show();
  menu.SetGraphType(TGraphMenuForm::ConcentrationInWaterbody);
  int seen = 0;
  for (int open = 0; open < 2; ++open) {
    OnModal<TConcentrationGraphForm>([&](TConcentrationGraphForm* w) {
      seen = static_cast<int>(w->WaterlayerGraph().Chart.Series.size());
      w->reject();
    });
    Click(&menu, "ViewButton");
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(cache.FilesRead(), 4u) << open;  // INPUT, WLSOCO, WBSCO001, WBSCO080
  }
  // The in-time window reads its own files only, the exposure and
  // mass-balance files.
  menu.SetGraphType(TGraphMenuForm::ConcentrationInTime);
  OnModal<TConcentrationTimeGraphForm>([](TConcentrationTimeGraphForm* w) { w->reject(); });
  Click(&menu, "ViewButton");
  EXPECT_EQ(cache.FilesRead(), 6u);
  // The comparison opened from it reads nothing.
  OnModal<TFrmCompareConc>([](TFrmCompareConc* d) {
    EXPECT_EQ(Child<QLineEdit>(d, "EdtNameRun1")->text().toStdString(), fs::path(d->Comparison().RunDir1()).filename().string());
    d->reject();
  });
  OpenCompareConc(&menu, "Concentration of pesticide in waterbody", kCompareSediment, run.str(), 2);
  EXPECT_EQ(cache.FilesRead(), 6u);

  // A run made anew: read again.
  const std::string text = readFile(run.file("wlmb.out"));
  fs::remove(run.file("wlmb.out"));
  run.write("wlmb.out", text.substr(0, text.find("  29.000")));
  menu.SetGraphType(TGraphMenuForm::MassBalanceWaterLayer);
  std::size_t points = 0;
  for (int open = 0; open < 2; ++open) {
    OnModal<TMassBalanceWLGraphForm>([&](TMassBalanceWLGraphForm* w) {
      points = w->Positive().Chart.Series[0].Points.size();
      w->reject();
    });
    Click(&menu, "ViewButton");
  }
  EXPECT_EQ(points, 58u);
  EXPECT_EQ(cache.FilesRead(), 7u);
  // The run's other files reach its end: the file that ends short is
  // damaged, and each opening names it.
  ASSERT_EQ(dialogs->Errors().size(), 2u);
  for (const std::string& e : dialogs->Errors())
    EXPECT_EQ(e.rfind(run.file("wlmb.out") + ", line 68: the file ends at 28.50 d, before this "
                                             "run's last output time (30.00 d), though the run's "
                                             "other output files reach its end: the file is "
                                             "damaged",
                      0),
              0u)
        << e;
}

// Damaged files are named, each once a window, in one message a window
// with where they stopped, and what they held before the damage is drawn;
// a number cut short is never shown.
TEST_F(ReadingWindows, DamagedFilesAreNamedAndNoWrongNumberShown) {
  TempDir run;
  CopyGoldenRun("example", run.path());
  // The exposure file cut inside its last number: "0.1327E-02" as "0.13".
  std::string ec = readFile(run.file("ec080.out"));
  ec.resize(ec.rfind("0.1327E-02") + 4);
  run.write("ec080.out", ec);
  const long ecLines = std::count(ec.begin(), ec.end(), '\n') + 1;
  // The sediment file of segment 80 cut at 60 %: both lists of the
  // concentration graph that show it.
  const std::string sed = readFile(run.file("wbsco080.out"));
  run.write("wbsco080.out", sed.substr(0, sed.size() * 6 / 10));

  TConcentrationTimeGraphForm time(nullptr, run.str());
  time.show();
  Settle();
  ASSERT_FALSE(time.ReadFailed());
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  std::vector<std::string> lines = Lines(dialogs->Errors()[0]);
  ASSERT_EQ(lines.size(), 2u) << dialogs->Errors()[0];
  EXPECT_EQ(lines[0], run.file("ec080.out") + ", line " + std::to_string(ecLines) +
                          ": the file ends inside this line (it has no line end)");
  EXPECT_EQ(lines[1].rfind(run.file("wbsco080.out") + ", line ", 0), 0u);
  // The table of segment 80 (chosen first): TWAEC28 left empty.
  qt::TStringGrid* grid = time.StrGridExpConc();
  EXPECT_EQ(grid->Cell(2, 3), "1.564");
  EXPECT_EQ(grid->Cell(1, 4), "");
  EXPECT_EQ(grid->Cell(2, 4), "");
  // The top layer's curve of segment 80 ends with the last whole block.
  ASSERT_EQ(time.SedimentGraph().Chart.Series.size(), 2u);
  EXPECT_LT(time.SedimentGraph().Chart.Series[1].Points.size(), 61u);
  EXPECT_EQ(time.SedimentGraph().Chart.Series[0].Points.size(), 61u);

  // The concentration graph: lists 2 and 3 both start on segment 80; its
  // file is named once, and not again when another list shows it.
  dialogs->Clear();
  TConcentrationGraphForm conc(nullptr, run.str());
  conc.show();
  Settle();
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_EQ(dialogs->Errors()[0].rfind(run.file("wbsco080.out") + ", line ", 0), 0u);
  EXPECT_EQ(Lines(dialogs->Errors()[0]).size(), 1u);
  conc.ComboBox(1)->setCurrentIndex(1);  // segment 80 in the first list too
  EXPECT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_FALSE(conc.SedimentGraph(1).Chart.Series.empty());

  // An empty water-layer file is named itself; the exposure tables, found
  // after their time series, are not blamed.
  dialogs->Clear();
  run.write("wlsoco.out", "");
  TConcentrationTimeGraphForm empty(nullptr, run.str());
  empty.show();
  Settle();
  EXPECT_FALSE(empty.ReadFailed());
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  // The run's other files reach the time it was set to: no notice of a
  // stop.
  lines = Lines(dialogs->Errors()[0]);
  ASSERT_EQ(lines.size(), 3u) << dialogs->Errors()[0];
  EXPECT_EQ(lines[0], run.file("wlsoco.out") + ": the file is empty");
  EXPECT_EQ(lines[1].rfind(run.file("ec080.out") + ", line ", 0), 0u);  // still cut
  EXPECT_EQ(lines[2].rfind(run.file("wbsco080.out") + ", line ", 0), 0u);
  for (const fe::TSeries& s : empty.WaterLayerGraph().Chart.Series) EXPECT_TRUE(s.Points.empty());
  EXPECT_EQ(empty.StrGridExpConc()->Cell(2, 1), "4.304");  // segment 80's table all the same
}

// A run cut short in three files: the concentration graph opened from the
// graph menu names all three in one message, each once and as it is on
// disk, and draws the complete time blocks.
TEST_F(ReadingWindows, ThreeDamagedFilesInOneMessage) {
  TempDir run;
  CopyGoldenRun("example", run.path());
  const CutRun cut(run);

  TGraphMenuForm menu;
  menu.OutputDir = run.str();
  menu.show();
  menu.SetGraphType(TGraphMenuForm::ConcentrationInWaterbody);
  bool opened = false;
  OnModal<TConcentrationGraphForm>([&](TConcentrationGraphForm* w) {
    opened = true;
    // The message came before the window: one, saying where the files end
    // and naming the three files.
    ASSERT_EQ(dialogs->Errors().size(), 1u);
    // The run's other files reach the time it was set to: it finished, and
    // the three are damaged, never called a stop.
    cut.ExpectNamed(dialogs->Errors()[0]);
    EXPECT_EQ(w->WaterLayerConc.NumberOfTimesteps(), cut.CompleteBlocks());
    ASSERT_EQ(w->WaterlayerGraph().Chart.Series.size(), 5u);
    EXPECT_EQ(w->WaterlayerGraph().Chart.Series.back().Title, cut.LastTime());
    // Other subsystems chosen: no file is named again, not even one cut
    // elsewhere since (read again, it stops at another line).
    const std::string sed = readFile(Golden("example", "wbsco080.out"));
    run.write("wbsco080.out", sed.substr(0, sed.size() / 3 + 5));
    w->ComboBox(3)->setCurrentIndex(0);
    w->ComboBox(1)->setCurrentIndex(1);
    EXPECT_EQ(dialogs->Errors().size(), 1u);
    EXPECT_EQ(fe::TOutputCache::Viewer().FilesRead(), 5u);  // wbsco080.out twice
    w->reject();
  });
  Click(&menu, "ViewButton");
  EXPECT_TRUE(opened);
  EXPECT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_TRUE(dialogs->Infos().empty());
}

// A run that KIRMEL is still writing (the run marker names a live process
// and the run's directory; its files end where the kernel has got to): one
// notice, the complete time blocks drawn, nothing said about the files, and
// the notice not again while the window stays.  Once the run has ended, a
// notice says where its files end short of the time it was set to, and
// where KIRMEL said why, before the same files are named as cut; files
// that end short whole get the notice alone, as information.
TEST_F(ReadingWindows, ARunStillBeingWrittenOrStoppedShortGivesOneNotice) {
  TempDir root;
  const std::string run = (root.path() / "RUNS" / "Long+Cpf").string();
  CopyGoldenRun("example", run);
  TempDir scratch;
  CopyGoldenRun("example", scratch.path());
  const CutRun cut(scratch);
  // Every file ends with the output time the kernel was writing, three of
  // them cut inside it.
  StopRunAfter(run, cut.CutTime());
  for (const char* name : {"wlsoco.out", "wbsco001.out", "wbsco080.out"})
    fs::copy_file(scratch.file(name), run + "/" + name, fs::copy_options::overwrite_existing);
  fs::create_directories(root.path() / "GUI");
  const std::string marker = root.write(
      "GUI/TempKir.txt", "09-12-2026 10:11:12, KIRMEL is running.\nrun-7\ndir " + run + "\npid " +
                             std::to_string(::getpid()) + " " + fe::ProcessStartTime(::getpid()) +
                             "\n");
  // The program's root is another: the windows judge by the menu's.
  TempDir elsewhere;
  ScopedRoot scopedRoot(elsewhere.str());
  const std::string notice = "KIRMEL is still writing this run (\"" + run + "\")." + "\r" +
                             "The graphs show the output times written so far.";

  TGraphMenuForm menu;
  menu.OutputDir = run;
  menu.Root = root.str();
  menu.show();
  menu.SetGraphType(TGraphMenuForm::ConcentrationInWaterbody);
  bool opened = false;
  OnModal<TConcentrationGraphForm>([&](TConcentrationGraphForm* w) {
    opened = true;
    EXPECT_EQ(dialogs->Infos(), std::vector<std::string>{notice});
    EXPECT_TRUE(dialogs->Errors().empty());
    EXPECT_EQ(w->WaterLayerConc.NumberOfTimesteps(), cut.CompleteBlocks());
    ASSERT_EQ(w->WaterlayerGraph().Chart.Series.size(), 5u);
    for (const fe::TSeries& s : w->WaterlayerGraph().Chart.Series) EXPECT_EQ(s.Points.size(), 80u);
    EXPECT_EQ(w->WaterlayerGraph().Chart.Series.back().Title, cut.LastTime());
    EXPECT_FALSE(w->SedimentGraph(3).Chart.Series.empty());
    // The lists changed, files read again as they grow: no notice again.
    w->ComboBox(3)->setCurrentIndex(0);
    w->ComboBox(1)->setCurrentIndex(1);
    w->ComboBox(1)->setCurrentIndex(0);
    EXPECT_EQ(dialogs->Infos().size(), 1u);
    EXPECT_TRUE(dialogs->Errors().empty());
    w->reject();
  });
  Click(&menu, "ViewButton");
  EXPECT_TRUE(opened);
  EXPECT_EQ(dialogs->Infos().size(), 1u);
  EXPECT_TRUE(dialogs->Errors().empty());

  // An echo file the reader refuses is no file the kernel has yet to
  // finish: named, with the notice, and the window does not open.
  const std::string echo = readFile(run + "/input.out");
  fe::TOutputCache::Viewer().Clear();
  root.write("RUNS/Long+Cpf/input.out", echo.substr(0, echo.find("wbin:")));
  dialogs->Clear();
  Click(&menu, "ViewButton");
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_EQ(Lines(dialogs->Errors()[0]).size(), 3u) << dialogs->Errors()[0];
  EXPECT_EQ(dialogs->Errors()[0].rfind(notice + "\r" + run + "/input.out, line ", 0), 0u)
      << dialogs->Errors()[0];
  root.write("RUNS/Long+Cpf/input.out", echo);

  // The run has ended, with no status recorded (as by hand): its
  // message.out is pointed at, and the files the stop cut are part of the
  // notice, given as information, which names the last output time they
  // hold whole; no error.
  fs::remove(marker);
  dialogs->Clear();
  OnModal<TConcentrationGraphForm>([](TConcentrationGraphForm* w) { w->reject(); });
  Click(&menu, "ViewButton");
  EXPECT_TRUE(dialogs->Errors().empty()) << dialogs->Errors()[0];
  EXPECT_EQ(dialogs->Infos(),
            std::vector<std::string>{
                StoppedNotice(run, cut.LastTime(), SeeMessages(run)) +
                "\rKIRMEL stopped while it wrote wlsoco.out, wbsco001.out, wbsco080.out: what "
                "stands before their cut ends is shown."});

  // The water layer's mass balance ends whole at 28.5 d: the notice alone,
  // as information.  A status the run script recorded brings the run's own
  // end message; one older than the kernel's message.out (a run by hand
  // after it) is not taken.  Status 0 is never called a failure nor a stop:
  // the run finished, and the file that ends short is named as damaged.
  const std::string wlmb = readFile(Golden("example", "wlmb.out"));
  root.write("RUNS/Long+Cpf/wlmb.out", wlmb.substr(0, wlmb.find("  29.000")));
  root.write("RUNS/Long+Cpf/RUN.LOG", " Positivity conditions wl not fulfilled;\n Program stops\n");
  menu.SetGraphType(TGraphMenuForm::MassBalanceWaterLayer);
  const std::string failed = "KIRMEL stopped with exit status 1.\r" + SeeMessages(run) +
                             "\rThe last messages of KIRMEL on its console (\"" + run +
                             "/RUN.LOG\"):\r  Positivity conditions wl not fulfilled;\r  Program stops";
  // A run by hand within the same second as the script's status makes it
  // stale too.
  for (const auto& [status, why] : {std::pair<std::string, std::string>{"1", failed},
                                    {"0", ""},
                                    {"stale", SeeMessages(run)},
                                    {"stale within its second", SeeMessages(run)}}) {
    SCOPED_TRACE(status);
    const bool stale = status != "0" && status != "1";
    root.write("RUNS/Long+Cpf/kirmel.status", (stale ? "1" : status) + "\nrun-7\n");
    if (status == "stale")
      fs::last_write_time(run + "/message.out",
                          fs::last_write_time(run + "/kirmel.status") + std::chrono::seconds(1));
    if (status == "stale within its second") {
      const timespec recorded[2] = {{1800000000, 100000000}, {1800000000, 100000000}};
      const timespec ran[2] = {{1800000000, 400000000}, {1800000000, 400000000}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (run + "/kirmel.status").c_str(), recorded, 0), 0);
      ASSERT_EQ(::utimensat(AT_FDCWD, (run + "/message.out").c_str(), ran, 0), 0);
    }
    dialogs->Clear();
    OnModal<TMassBalanceWLGraphForm>([](TMassBalanceWLGraphForm* w) { w->reject(); });
    Click(&menu, "ViewButton");
    if (status == "0") {
      EXPECT_TRUE(dialogs->Infos().empty());
      const std::string cutMb = wlmb.substr(0, wlmb.find("  29.000"));
      EXPECT_EQ(dialogs->Errors(),
                std::vector<std::string>{
                    run + "/wlmb.out, line " +
                    std::to_string(std::count(cutMb.begin(), cutMb.end(), '\n')) +
                    ": the file ends at 28.50 d, before this run's last output time (30.00 d), "
                    "though the run ended normally: the file is damaged"});
    } else {
      EXPECT_EQ(dialogs->Infos(), std::vector<std::string>{StoppedNotice(run, "28.50 d", why)});
      EXPECT_TRUE(dialogs->Errors().empty());
    }
  }
}

// A read that takes long shows its progress; Cancel keeps the window from
// opening, and a comparison's choice cancelled changes nothing.
// A run made again by hand in the same folder rewrites only the files it
// writes; message.out and the echo begin with its start.  A file last
// written before that start (within its second: before its echo) is an
// earlier run's: the window that needs it names it and does not open; an
// echo that begins otherwise than message.out is no echo of this run.
TEST_F(ReadingWindows, AnEarlierRunsFilesAreNamedAndNotDrawn) {
  TempDir run;
  CopyGoldenRun("example", run.path());
  const std::string start = " KIRMEL simulation:  13-12-2026  10:00:05";
  const auto restamp = [&](const std::string& name, const std::string& line) {
    const std::string text = readFile(run.file(name));
    run.write(name, line + text.substr(text.find('\n')));
  };
  restamp("message.out", start);
  restamp("input.out", start);
  // Local times of 13-12-2026.
  const auto at = [](int h, int m, int sec, long ns) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 13;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;
    return timespec{std::mktime(&tm), ns};
  };
  const auto touch = [&](const std::string& name, timespec t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, run.file(name).c_str(), times, 0), 0) << name;
  };
  for (const auto& e : fs::directory_iterator(run.path())) touch(e.path().filename(), at(10, 0, 9, 0));
  touch("input.out", at(10, 0, 5, 300000000));
  touch("wlmb.out", at(10, 0, 4, 900000000));
  touch("wbmball.out", at(10, 0, 5, 100000000));

  TMassBalanceWLGraphForm wl(nullptr, run.str());
  EXPECT_EQ(wl.exec(), QDialog::Rejected);
  EXPECT_EQ(dialogs->Errors(),
            std::vector<std::string>{"\"" + run.file("wlmb.out") +
                                     "\": the file is from an earlier run in this folder: it was "
                                     "last written 13-12-2026 10:00:04, before this run started "
                                     "(\"KIRMEL simulation:  13-12-2026  10:00:05\" in "
                                     "message.out); it is not shown."});
  EXPECT_TRUE(wl.MassBalanceList.Items().empty());
  // Written in the second the run started, before its echo.
  dialogs->Clear();
  TMassBalanceSedGraphForm sed(nullptr, run.str());
  EXPECT_EQ(sed.exec(), QDialog::Rejected);
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_NE(dialogs->Errors()[0].find(run.file("wbmball.out") + "\": the file is from an earlier run"),
            std::string::npos);
  // After it: this run's.
  dialogs->Clear();
  touch("wbmball.out", at(10, 0, 5, 500000000));
  OnModal<TMassBalanceSedGraphForm>([](TMassBalanceSedGraphForm* w) { w->reject(); });
  TMassBalanceSedGraphForm again(nullptr, run.str());
  again.exec();
  EXPECT_FALSE(again.ReadFailed());
  EXPECT_EQ(again.MassBalanceList.Count(), 61);
  EXPECT_TRUE(dialogs->Errors().empty());
  EXPECT_TRUE(dialogs->Infos().empty());

  // The input files the names file names: one changed after the run tells
  // nothing; one changed within the second the run started, after the echo
  // was written, makes the echo an earlier run's, as it does a file.
  TempDir inputs;
  const std::string wlnu = inputs.write("WLNU.INP", "* changed\n");
  run.write("FILES.INP", "  wlnuinp = '" + wlnu + "'\r\n");
  const auto changed = [&](timespec t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, wlnu.c_str(), times, 0), 0);
  };
  changed(at(10, 7, 0, 0));
  dialogs->Clear();
  OnModal<TConcentrationGraphForm>([](TConcentrationGraphForm* w) { w->reject(); });
  TConcentrationGraphForm later(nullptr, run.str());
  later.exec();
  EXPECT_FALSE(later.ReadFailed());
  EXPECT_TRUE(dialogs->Errors().empty());
  changed(at(10, 0, 5, 400000000));
  fe::TOutputCache::Viewer().Clear();
  TConcentrationGraphForm within(nullptr, run.str());
  EXPECT_EQ(within.exec(), QDialog::Rejected);
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_NE(dialogs->Errors()[0].find("this echo of the input is from an earlier run"),
            std::string::npos);
  dialogs->Clear();
  fs::remove(run.file("FILES.INP"));

  // The echo of an earlier run: no echo of this one.
  restamp("input.out", " KIRMEL simulation:  13-12-2026   9:58:00");
  TConcentrationGraphForm conc(nullptr, run.str());
  EXPECT_EQ(conc.exec(), QDialog::Rejected);
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  const std::string e = dialogs->Errors()[0];
  EXPECT_EQ(e.rfind("\"" + run.file("input.out") + "\": this echo of the input is from an earlier "
                    "run in this folder", 0), 0u) << e;
  EXPECT_NE(e.find("\"Echo of input\""), std::string::npos) << e;
  EXPECT_TRUE(dialogs->Infos().empty());
}

// A kernel still running in the run's folder, started by hand (no marker,
// no status): the run is being written.  Before its first results the
// window says it has written none yet; then its windows give the notice of
// a run still being written and draw the output times written so far.  A
// kernel held stopped still counts; one that has ended does not.
TEST_F(ReadingWindows, AKernelRunningInTheFolderIsARunBeingWritten) {
  TempDir bin;
  const std::string kernel = bin.file(fe::kKernelName);
  fs::copy_file("/bin/sleep", kernel);
  TempDir run;
  CopyGoldenRun("example", run.path());
  StopRunAfter(run.path(), 3.0);
  const std::string wl = readFile(run.file("wlsoco.out"));
  fs::remove(run.file("wlsoco.out"));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(run.str().c_str()) == 0) ::execl(kernel.c_str(), fe::kKernelName, "60", nullptr);
    ::_exit(127);
  }
  for (int i = 0; i < 2000 && !fe::KernelRunsIn(run.str()); ++i) QThread::msleep(1);
  EXPECT_TRUE(fe::KernelRunsIn(run.str()));

  TConcentrationGraphForm none(nullptr, run.str());
  EXPECT_EQ(none.exec(), QDialog::Rejected);
  ASSERT_EQ(dialogs->Errors().size(), 1u);
  EXPECT_NE(dialogs->Errors()[0].find("KIRMEL is still writing this run (\"" + run.str() +
                                      "\") and has written no results yet."),
            std::string::npos)
      << dialogs->Errors()[0];

  // Cut inside a line where the kernel has got to.
  run.write("wlsoco.out", wl + wl.substr(wl.rfind("   3.000    1"), 50));
  ::kill(pid, SIGSTOP);
  dialogs->Clear();
  OnModal<TConcentrationGraphForm>([](TConcentrationGraphForm* w) { w->reject(); });
  TConcentrationGraphForm conc(nullptr, run.str());
  conc.exec();
  EXPECT_FALSE(conc.ReadFailed());
  EXPECT_EQ(dialogs->Infos(),
            std::vector<std::string>{"KIRMEL is still writing this run (\"" + run.str() + "\")." +
                                     "\rThe graphs show the output times written so far."});
  EXPECT_TRUE(dialogs->Errors().empty());
  EXPECT_EQ(conc.WaterLayerConc.NumberOfTimesteps(), 7);

  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_FALSE(fe::KernelRunsIn(run.str()));
  // Ended: the files end where it stopped.
  dialogs->Clear();
  OnModal<TConcentrationGraphForm>([](TConcentrationGraphForm* w) { w->reject(); });
  TConcentrationGraphForm after(nullptr, run.str());
  after.exec();
  ASSERT_EQ(dialogs->Infos().size(), 1u);
  EXPECT_EQ(dialogs->Infos()[0].rfind("The output files of this run (\"" + run.str() +
                                      "\") end at 3.00 d; it was set to simulate 30.00 d.", 0),
            0u)
      << dialogs->Infos()[0];
  EXPECT_TRUE(dialogs->Errors().empty());
}

TEST_F(ReadingWindows, CancelledReadsOpenNothingAndChangeNothing) {
  TempDir root;
  const fs::path runs = root.path() / "RUNS";
  CopyGoldenRun("example", runs / "example");
  CopyGoldenRun("freundlich", runs / "other");
  const std::string run = (runs / "example").string();
  ScopedNoProgressDelay noDelay;

  TGraphMenuForm menu;
  menu.OutputDir = run;
  menu.show();
  for (int type = 0; type < 5; ++type) {
    SCOPED_TRACE(type);
    TCancelReads cancel;
    menu.SetGraphType(type);
    bool opened = false;
    auto* watch = new QTimer(&menu);
    QObject::connect(watch, &QTimer::timeout, [&] {
      if (auto* w = qobject_cast<TGraphWindow*>(QApplication::activeModalWidget())) {
        opened = true;
        w->reject();
      }
    });
    watch->start(1);
    Click(&menu, "ViewButton");
    delete watch;
    EXPECT_EQ(cancel.Shown(), 1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(fe::TOutputCache::Viewer().Count(), 0u);
    EXPECT_TRUE(menu.isVisible());
  }
  EXPECT_TRUE(dialogs->Errors().empty());

  // Cancelled after a damaged file was read: nothing said about it.
  {
    const fs::path cut = runs / "cut";
    CopyGoldenRun("example", cut);
    const std::string wl = readFile((cut / "wlsoco.out").string());
    root.write("RUNS/cut/wlsoco.out", wl.substr(0, wl.size() / 2));
    menu.OutputDir = cut.string();
    menu.SetGraphType(TGraphMenuForm::ConcentrationInWaterbody);
    TCancelReads cancel(QStringLiteral("wbsco"));
    bool opened = false;
    OnModal<TConcentrationGraphForm>([&](TConcentrationGraphForm* w) {
      opened = true;
      w->reject();
    });
    Click(&menu, "ViewButton");
    EXPECT_EQ(cancel.Shown(), 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(dialogs->Errors().empty()) << dialogs->Errors()[0];
    menu.OutputDir = run;
  }

  // Without Cancel the same progress shows and the window opens.
  menu.SetGraphType(TGraphMenuForm::MassBalanceSediment);
  bool opened = false;
  OnModal<TMassBalanceSedGraphForm>([&](TMassBalanceSedGraphForm* w) {
    opened = true;
    w->reject();
  });
  Click(&menu, "ViewButton");
  EXPECT_TRUE(opened);

  // A comparison: run 2 chosen, then another run whose reading is
  // cancelled; run 2 stays.
  const std::string oldRoot = std::getenv("KIRMEL_ROOT") ? std::getenv("KIRMEL_ROOT") : "";
  setenv("KIRMEL_ROOT", root.str().c_str(), 1);
  SetReadProgressDelay(500);
  TFrmCompareConc dialog(nullptr, "Concentration of pesticide in waterbody", kCompareWaterLayer,
                         run, 0);
  dialog.show();
  Settle();
  Click(&dialog, "RadioGroupTypeItem0");
  dialogs->AnswerFolder(run);
  Click(&dialog, "BtnChangeNameRun2");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "EdtNameRun2")->text(), "example");
  fe::TOutputCache::Viewer().Clear();
  SetReadProgressDelay(0);
  {
    TCancelReads cancel;
    dialogs->AnswerFolder((runs / "other").string());
    Click(&dialog, "BtnChangeNameRun2");
    EXPECT_EQ(cancel.Shown(), 1);
  }
  EXPECT_EQ(Child<QLineEdit>(&dialog, "EdtNameRun2")->text(), "example");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "EdtTimeRun2")->text(), "0.00 d");
  EXPECT_EQ(dialog.Comparison().Run(2).WLSOCO.NumberOfTimesteps(), 61);
  EXPECT_TRUE(dialogs->Errors().empty());
  dialog.reject();
  setenv("KIRMEL_ROOT", oldRoot.c_str(), 1);
}

}  // namespace
}  // namespace kirmel::test
