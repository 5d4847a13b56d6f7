#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/FakeClock.h"
#include "common/TempDir.h"
#include "platform/Env.h"
#include "platform/FolderSave.h"
#include "platform/LineReader.h"
#include "platform/OutputSchedule.h"
#include "platform/Paths.h"
#include "platform/SteadyRead.h"
#include "platform/Stop.h"
#include "platform/Units.h"

using kirmel::test::TempDir;
using kirmel::test::readFile;
namespace fs = std::filesystem;

TEST(Paths, ExactFirstThenCaseInsensitivePerComponent) {
  TempDir dir;
  fs::create_directories(dir.path() / "Scen" / "run1");
  dir.write("Scen/run1/wlnu.inp", "lower");
  const std::string base = dir.str();

  auto found = kirmel::paths::resolveExisting(base + "/SCEN/RUN1/WLNU.INP");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, base + "/Scen/run1/wlnu.inp");
  EXPECT_EQ(readFile(*found), "lower");
  EXPECT_TRUE(kirmel::paths::exists(base + "/scen/Run1/Wlnu.Inp"));
  EXPECT_FALSE(kirmel::paths::exists(base + "/scen/run2/wlnu.inp"));
  EXPECT_FALSE(kirmel::paths::resolveExisting(""));

  // Two names differing only in case: the exact one wins.
  dir.write("Scen/run1/WLNU.INP", "upper");
  EXPECT_EQ(*kirmel::paths::resolveExisting(base + "/Scen/run1/WLNU.INP"),
            base + "/Scen/run1/WLNU.INP");
  EXPECT_EQ(*kirmel::paths::resolveExisting(base + "/Scen/run1/wlnu.inp"),
            base + "/Scen/run1/wlnu.inp");
}

TEST(Paths, ForCreateKeepsTheGivenLastComponent) {
  TempDir dir;
  fs::create_directories(dir.path() / "Runs");
  const std::string base = dir.str();
  EXPECT_EQ(kirmel::paths::forCreate(base + "/RUNS/wlsoco.out"), base + "/Runs/wlsoco.out");
  EXPECT_EQ(kirmel::paths::forCreate(base + "/runs/WLSOCO.OUT"), base + "/Runs/WLSOCO.OUT");
  dir.write("Runs/Message.out", "");
  EXPECT_EQ(kirmel::paths::forCreate(base + "/runs/MESSAGE.OUT"), base + "/Runs/Message.out");
  EXPECT_EQ(kirmel::paths::forCreate("plain.out"), "plain.out");
}

// The kernel's output steps in single precision: where exact arithmetic
// has the last output at 388.984 d (step 24895), the kernel's remainder test
// skips the last steps that would be output times and ends at 388.906 d; a
// step of a seventh of a day (12342.857 s) ends a 2.7 d run at 2.00 d.  The
// distribution and exposure files end at the first output step after which
// the run ends within an interval.
TEST(OutputSchedule, TheLastOutputStepsOfSinglePrecision) {
  using namespace kirmel::schedule;
  const auto last = [](float dt, float days, float interval, TClose close) {
    const float deltout = CutInterval(interval * 86400.0f, dt).Seconds;
    return LastWrittenStep(LastStep(days * 86400.0f, dt), dt, deltout, close);
  };
  EXPECT_EQ(LastStep(389.0f * 86400.0f, 1350.0f), 24897);
  EXPECT_EQ(CutInterval(0.08f * 86400.0f, 1350.0f).Seconds, 6750.0f);
  EXPECT_TRUE(CutInterval(0.08f * 86400.0f, 1350.0f).Cut);
  EXPECT_EQ(last(1350.0f, 389.0f, 0.08f, TClose::AtLastStep), 24890);
  EXPECT_NEAR(StepDays(24890, 1350.0f), 388.906, 0.0005);
  EXPECT_EQ(last(86400.0f / 7, 2.7f, 1.0f, TClose::AtLastStep), 14);
  EXPECT_EQ(StepDays(14, 86400.0f / 7), 2.0f);
  // The example: 30 d in steps of 600 s, output every half day, one step
  // past the end; no interval cut.
  EXPECT_FALSE(CutInterval(0.5f * 86400.0f, 600.0f).Cut);
  EXPECT_EQ(last(600.0f, 30.0f, 0.5f, TClose::AtLastStep), 4320);
  EXPECT_EQ(last(600.0f, 30.0f, 0.5f, TClose::AtLastOutputTime), 4320);
  // Output every step: the last step; a run shorter than its interval: step 0.
  EXPECT_EQ(last(3600.0f, 2.0f, 1.0f / 24, TClose::AtLastStep), 49);
  EXPECT_EQ(last(3600.0f, 2.0f, 1.0f / 24, TClose::AtLastOutputTime), 49);
  EXPECT_EQ(last(3600.0f, 0.5f, 1.0f, TClose::AtLastOutputTime), 0);
  // An interval shorter than a step is one step.
  EXPECT_EQ(CutInterval(60.0f, 600.0f).Seconds, 600.0f);
  // The files by their names, in any case.
  EXPECT_EQ(FileOfName("WBSCO001.OUT"), TFile::Wbsco);
  EXPECT_EQ(FileOfName("wlmb080.out"), TFile::WlmbNode);
  EXPECT_EQ(FileOfName("wlmb.out"), TFile::Wlmb);
  EXPECT_EQ(FileOfName("db999.out"), TFile::Db);
  EXPECT_EQ(FileOfName("dbdit.out"), TFile::Dbdit);
  EXPECT_EQ(FileOfName("wbsco01.out"), std::nullopt);
  EXPECT_EQ(FileOfName("ec00a.out"), std::nullopt);
  EXPECT_EQ(FileOfName("input.out"), std::nullopt);
  // An interval longer than the run: step 0 is the only output time.
  EXPECT_EQ(last(900.0f, 10.0f, 25.0f, TClose::AtLastStep), 0);
}

TEST(LineReader, AllLineEndsAndUnterminatedLastLine) {
  TempDir dir;
  const std::string path = dir.write("lines.txt", "a\r\nb\nc\rd\r\r\ne\n\nlast");
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  kirmel::LineReader reader(fp);
  std::vector<std::string> lines;
  std::string line;
  for (int guard = 0; guard < 100 && reader.next(line); ++guard) lines.push_back(line);
  std::fclose(fp);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "last"}));

  kirmel::LineReader none(nullptr);
  EXPECT_FALSE(none.next(line));
}

TEST(LineReader, EmptyFileAndFinalLineEnd) {
  TempDir dir;
  for (const char* text : {"", "x\r\n"}) {
    const std::string path = dir.write("f.txt", text);
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    kirmel::LineReader reader(fp);
    std::string line;
    int n = 0;
    while (n < 10 && reader.next(line)) ++n;
    std::fclose(fp);
    EXPECT_EQ(n, text[0] ? 1 : 0) << text;
  }
}

TEST(UnitTable, OpenWriteFindCloseAndRange) {
  TempDir dir;
  kirmel::UnitTable units;
  EXPECT_FALSE(units.openWrite(9, dir.file("a.out")));
  EXPECT_FALSE(units.openWrite(100, dir.file("a.out")));
  ASSERT_TRUE(units.openWrite(10, dir.file("a.out")));
  EXPECT_TRUE(units.isOpen(10));
  EXPECT_EQ(units.freeUnit(), 11);
  EXPECT_EQ(units.findByName(dir.file("a.out")), 10);
  EXPECT_EQ(units.findByName(dir.file("A.OUT")), 10);
  EXPECT_EQ(units.findByName(dir.file("b.out")), 0);
  units.writeLine(10, "first");
  units.writeLine(10, "");
  units.writeLine(11, "not open");  // ignored
  EXPECT_TRUE(units.close(10));
  EXPECT_FALSE(units.close(10));
  EXPECT_EQ(readFile(dir.file("a.out")), "first\n\n");
  EXPECT_FALSE(units.openWrite(12, dir.file("missing/dir/x.out")));
  EXPECT_EQ(units.get(12), nullptr);
}

TEST(UnitTable, DirectAccessRecords) {
  TempDir dir;
  kirmel::UnitTable units;
  const std::string path = dir.file("rd.tmp");
  std::FILE* fp = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(fp, nullptr);
  units.attach(20, "rd.tmp", path, fp, kirmel::Form::Unformatted, kirmel::Access::Direct, 4, true);

  char buf[4];
  EXPECT_FALSE(units.readRecord(20, 1, buf));  // empty file
  ASSERT_TRUE(units.writeRecord(20, 3, "ccc3"));
  ASSERT_TRUE(units.writeRecord(20, 1, "aaa1"));
  EXPECT_FALSE(units.writeRecord(20, 0, "xxxx"));
  ASSERT_TRUE(units.readRecord(20, 3, buf));
  EXPECT_EQ(std::string(buf, 4), "ccc3");
  ASSERT_TRUE(units.readRecord(20, 2, buf));  // the gap reads as zero bytes
  EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
  ASSERT_TRUE(units.readRecord(20, 1, buf));
  EXPECT_EQ(std::string(buf, 4), "aaa1");
  EXPECT_FALSE(units.readRecord(20, 4, buf));
  ASSERT_TRUE(units.writeRecord(20, 4, "dddd"));  // writing after a failed read
  ASSERT_TRUE(units.readRecord(20, 4, buf));
  EXPECT_EQ(std::string(buf, 4), "dddd");

  // Sequential units have no records.
  ASSERT_TRUE(units.openWrite(21, dir.file("seq.out")));
  EXPECT_FALSE(units.writeRecord(21, 1, "abcd"));
  EXPECT_FALSE(units.readRecord(22, 1, buf));

  EXPECT_TRUE(units.closeDelete(20));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(units.isOpen(20));
  EXPECT_FALSE(units.closeDelete(20));
}

TEST(UnitTable, WriteFailuresAreNotedOncePerFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  for (const char* name : {"early.out", "late.out", "flushed.out"})
    fs::create_symlink("/dev/full", dir.path() / name);
  kirmel::UnitTable units;
  EXPECT_FALSE(units.writeFailed());
  // More than the buffer holds: the failure shows while writing, and
  // nothing more is written to the file.
  ASSERT_TRUE(units.openWrite(10, dir.file("early.out")));
  const std::string line(1000, 'x');
  for (int n = 0; n < 3000 && !units.get(10)->failed; ++n) units.writeLine(10, line);
  EXPECT_TRUE(units.get(10)->failed);
  EXPECT_TRUE(units.hasNewWriteFailures());
  EXPECT_EQ(units.newWriteFailures(), std::vector<std::string>{dir.file("early.out")});
  units.writeLine(10, line);
  EXPECT_FALSE(units.close(10));
  EXPECT_FALSE(units.hasNewWriteFailures());  // named once only
  // A short file fails when it is closed, or flushed.
  ASSERT_TRUE(units.openWrite(11, dir.file("late.out")));
  ASSERT_TRUE(units.openWrite(12, dir.file("flushed.out")));
  ASSERT_TRUE(units.openWrite(13, dir.file("sound.out")));
  for (int u : {11, 12, 13}) units.writeLine(u, "one line");
  EXPECT_FALSE(units.hasNewWriteFailures());
  EXPECT_FALSE(units.close(11));
  units.flushAll();
  EXPECT_EQ(units.newWriteFailures(), (std::vector<std::string>{dir.file("late.out"), dir.file("flushed.out")}));
  EXPECT_TRUE(units.close(13));
  units.closeAll();
  EXPECT_TRUE(units.newWriteFailures().empty());
  EXPECT_TRUE(units.writeFailed());
  EXPECT_EQ(readFile(dir.file("sound.out")), "one line\n");
}

TEST(UnitTable, AttachToBadUnitReleasesTheFile) {
  TempDir dir;
  kirmel::UnitTable units;
  std::FILE* fp = std::fopen(dir.file("x").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  units.attach(5, "x", dir.file("x"), fp, kirmel::Form::Formatted, kirmel::Access::Sequential, 0,
               true);  // closed by the table, so no leak under ASan
  EXPECT_EQ(units.findByName("x"), 0);
}

TEST(Env, WaitLineReturnsAtOnceAtEndOfInput) {
  std::istringstream in("first\r\nsecond\n");
  std::ostringstream out;
  kirmel::Env env(in, out);
  std::string line;
  ASSERT_TRUE(env.waitLine(&line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(env.waitLine());
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(env.waitLine(&line));
  env.say("hello");
  EXPECT_EQ(out.str(), "hello\n");
}

TEST(Env, StopClosesUnitsAndThrowsWithStatus) {
  TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  kirmel::Env env(in, out);
  ASSERT_TRUE(env.units().openWrite(15, dir.file("m.out")));
  env.units().writeLine(15, "buffered");
  try {
    env.stop(3, "why");
    FAIL() << "stop returned";
  } catch (const kirmel::Stop& s) {
    EXPECT_EQ(s.status, 3);
    EXPECT_STREQ(s.what(), "why");
  }
  EXPECT_FALSE(env.units().isOpen(15));
  EXPECT_EQ(readFile(dir.file("m.out")), "buffered\n");
}

TEST(Env, ReadInputWaitsForDataAndEndsOnSignal) {
  std::istringstream in;
  std::ostringstream out;
  kirmel::Env env(in, out);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  // Data, then the end once the writer is gone.
  ASSERT_EQ(::write(p[1], "abc", 3), 3);
  char buf[16];
  EXPECT_EQ(env.readInput(p[0], buf, sizeof buf), 3);
  // A pipe that gives nothing: the read waits until the signal's note is
  // seen, runs the interrupt action and stops with 128 + the signal.
  volatile std::sig_atomic_t note = 0;
  int actions = 0;
  env.setInterrupt(&note, -1, [&] { ++actions; });
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    note = SIGHUP;
  });
  int status = 0;
  try {
    env.readInput(p[0], buf, sizeof buf);
  } catch (const kirmel::Stop& s) {
    status = s.status;
  }
  signaller.join();
  EXPECT_EQ(status, 128 + SIGHUP);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(env.interruptSignal(), SIGHUP);
  env.setInterrupt(nullptr, -1);
  EXPECT_EQ(env.interruptSignal(), 0);
  ::close(p[1]);
  EXPECT_EQ(env.readInput(p[0], buf, sizeof buf), 0);
  ::close(p[0]);
}

TEST(Env, NamedPipeWithoutWriterOpensAtOnce) {
  TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::FILE* fp = kirmel::openForReading(fifo);
  ASSERT_NE(fp, nullptr);
  // Reads wait again (the read end is not left non-blocking).
  EXPECT_EQ(::fcntl(::fileno(fp), F_GETFL) & O_NONBLOCK, 0);
  std::fclose(fp);
  EXPECT_EQ(kirmel::openForReading(dir.file("missing")), nullptr);
}

TEST(InputLines, LineEndsLongLinesAndPieces) {
  std::istringstream in;
  std::ostringstream out;
  kirmel::Env env(in, out);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  // The lines arrive in pieces; a CR LF pair is split between two of them.
  std::thread writer([&] {
    for (const char* piece : {"a\r", "\nb\nc\rd\r\r\n", "e\n\nlast"}) {
      if (::write(p[1], piece, std::strlen(piece)) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(p[1]);
  });
  kirmel::InputLines lines(env, p[0], 10);
  std::vector<std::string> got;
  std::string line;
  using R = kirmel::InputLines::Result;
  for (int guard = 0; guard < 100 && lines.next(line) == R::Line; ++guard) got.push_back(line);
  writer.join();
  ::close(p[0]);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "last"}));
  EXPECT_EQ(lines.next(line), R::End);

  TempDir dir;
  const std::string path = dir.write("long.txt", std::string(10, 'x') + "\n" + std::string(11, 'y') + "\n");
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  kirmel::InputLines bounded(env, fd, 10);
  EXPECT_EQ(bounded.next(line), R::Line);
  EXPECT_EQ(line, std::string(10, 'x'));
  EXPECT_EQ(bounded.next(line), R::RunsOn);
  ::close(fd);
  kirmel::InputLines broken(env, -1, 10);
  EXPECT_EQ(broken.next(line), R::Failed);
}

TEST(Env, TwoEnvsAreIndependent) {
  TempDir dir;
  std::istringstream in1, in2;
  std::ostringstream out1, out2;
  kirmel::Env a(in1, out1), b(in2, out2);
  ASSERT_TRUE(a.units().openWrite(10, dir.file("a.out")));
  ASSERT_TRUE(b.units().openWrite(10, dir.file("b.out")));
  EXPECT_THROW(a.stop(1), kirmel::Stop);
  EXPECT_TRUE(b.units().isOpen(10));
}

// ---- reading a file steadily ----

namespace {

namespace files = kirmel::files;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A new file written by another program than ours: not sealed.
std::string WriteUnsealed(const TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.file(name);
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void Append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Takes the stamp of `path` in `mode` by `clock`; the descriptor (the
// caller closes it).
int Stamp(const std::string& path, files::TReadStamp& stamp, files::TReadMode mode,
          kirmel::test::FakeClock& clock) {
  std::string reason;
  const int fd = files::OpenToRead(path, stamp, reason, mode, clock);
  EXPECT_GE(fd, 0) << reason;
  return fd;
}

}  // namespace

// What our own writers wrote whole is sealed and read at once, however new;
// any later write unseals it.  A file that is not sealed is read once it
// has been left alone for the quiet time (the stamp waits for the rest of
// it), unless its change time lies ahead of the clock (a file server's, a
// clock set back), where no wait helps and the stamps alone judge it.
TEST(SteadyRead, SealedFilesAtOnceOthersOnceLeftAlone) {
  TempDir dir;
  kirmel::test::FakeClock clock;
  files::TReadStamp stamp;
  if (!files::SealFile(dir.write("probe", "")))
    GTEST_SKIP() << "the file system tells no birth time";
  const std::string saved = dir.file("saved.inp");
  files::ReplaceFile(saved, "x = 1\n");
  clock.AfterChangeOf(saved, nanoseconds(0));
  int fd = Stamp(saved, stamp, files::TReadMode::Settled, clock);
  EXPECT_TRUE(stamp.Sealed());
  EXPECT_TRUE(clock.pauses.empty());
  EXPECT_EQ(stamp.State(fd), files::TReadState::Same);
  Append(saved, "y = 2\n");
  EXPECT_EQ(stamp.State(fd), files::TReadState::Changed);
  ::close(fd);
  // Written on: no longer sealed, so read once left alone.
  clock.AfterChangeOf(saved, milliseconds(30));
  fd = Stamp(saved, stamp, files::TReadMode::Settled, clock);
  EXPECT_FALSE(stamp.Sealed());
  EXPECT_EQ(clock.pauses, std::vector<nanoseconds>{milliseconds(70)});
  EXPECT_EQ(stamp.State(fd), files::TReadState::Same);
  ::close(fd);

  // A new file of another program's, and one it keeps writing: waited for
  // again after each change, kSettleLimit in all; a read after that counts
  // as changed.
  const std::string busy = WriteUnsealed(dir, "busy.inp", "x = 1\n");
  clock.AfterChangeOf(busy, nanoseconds(0));
  clock.pauses.clear();
  clock.onPause = [&](nanoseconds) {
    Append(busy, "x");
    clock.AfterChangeOf(busy, milliseconds(1));
  };
  fd = Stamp(busy, stamp, files::TReadMode::Settled, clock);
  clock.onPause = {};
  EXPECT_EQ(clock.Paused(), files::kSettleLimit);
  EXPECT_EQ(stamp.State(fd), files::TReadState::Changed);
  ::close(fd);

  // An empty file is looked at again a tick later (a file being cut short
  // shows its new size before its new times): a change by then is waited for.
  const std::string cut = WriteUnsealed(dir, "cut.inp", "");
  clock.Late();
  clock.pauses.clear();
  clock.onPause = [&](nanoseconds) {
    if (clock.pauses.size() > 1) return;
    Append(cut, "x = 1\n");
    clock.AfterChangeOf(cut, milliseconds(1));
  };
  fd = Stamp(cut, stamp, files::TReadMode::Settled, clock);
  clock.onPause = {};
  EXPECT_EQ(clock.pauses, (std::vector<nanoseconds>{clock.tick, milliseconds(99)}));
  EXPECT_EQ(stamp.Stat().st_size, 6);
  EXPECT_EQ(stamp.State(fd), files::TReadState::Same);
  ::close(fd);

  // Dated ahead of the clock by a file server (300 ms) or a clock set back
  // (2 s): read at once, and not refused for that; a real change still shows.
  for (const nanoseconds ahead :
       {nanoseconds(milliseconds(300)), nanoseconds(std::chrono::seconds(2))}) {
    SCOPED_TRACE(ahead.count());
    const std::string file = WriteUnsealed(dir, "ahead.inp", "x = 1\n");
    clock.AfterChangeOf(file, -ahead);
    clock.pauses.clear();
    fd = Stamp(file, stamp, files::TReadMode::Settled, clock);
    EXPECT_TRUE(clock.pauses.empty());
    EXPECT_EQ(stamp.State(fd), files::TReadState::Same);
    Append(file, "y");
    EXPECT_EQ(stamp.State(fd), files::TReadState::Changed);
    ::close(fd);
  }
}

// A file that may grow (a kernel output file) is never waited for.  Read
// with its stamp: only larger is growth; any other change, and a last change
// within the clock's tick of the stamp (a second change there may leave the
// times as they were), is a change.
TEST(SteadyRead, MayGrowTellsGrowthFromChangeAndCountsTheTick) {
  TempDir dir;
  kirmel::test::FakeClock clock;
  files::TReadStamp stamp;
  const std::string path = WriteUnsealed(dir, "wlsoco.out", "0.000 1\n");
  for (const nanoseconds after : {nanoseconds(0), nanoseconds(milliseconds(1)), -clock.tick,
                                  clock.tick, clock.tick * 25}) {
    SCOPED_TRACE(after.count());
    clock.AfterChangeOf(path, after);
    const int fd = Stamp(path, stamp, files::TReadMode::MayGrow, clock);
    EXPECT_EQ(stamp.State(fd), after < clock.tick ? files::TReadState::Changed
                                                  : files::TReadState::Same);
    ::close(fd);
  }
  EXPECT_TRUE(clock.pauses.empty());

  clock.Late();
  int fd = Stamp(path, stamp, files::TReadMode::MayGrow, clock);
  Append(path, "0.500 2\n");
  EXPECT_EQ(stamp.State(fd), files::TReadState::Grew);
  ::close(fd);
  fd = Stamp(path, stamp, files::TReadMode::MayGrow, clock);
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f << "9";  // in place, the size kept
  }
  EXPECT_EQ(stamp.State(fd), files::TReadState::Changed);
  ::close(fd);
  fd = Stamp(path, stamp, files::TReadMode::MayGrow, clock);
  ::truncate(path.c_str(), 3);
  EXPECT_EQ(stamp.State(fd), files::TReadState::Changed);
  ::close(fd);
  // A user's file that grows while it is read has changed.
  fd = Stamp(path, stamp, files::TReadMode::Settled, clock);
  Append(path, "more\n");
  EXPECT_EQ(stamp.State(fd), files::TReadState::Changed);
  ::close(fd);
}

// A read that found its file changed is done again after a pause, kReads
// times in all; then the caller refuses the file.  Only a regular file is
// opened, without waiting, also for the small reads of run control.
TEST(SteadyRead, ReadsAgainAfterAPauseAndOpensOnlyFiles) {
  kirmel::test::FakeClock clock;
  int reads = 0;
  EXPECT_TRUE(files::ReadSteadily(clock, [&] { return ++reads == 2; }));
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(clock.pauses, std::vector<nanoseconds>{files::kRereadPause});
  reads = 0;
  clock.pauses.clear();
  EXPECT_FALSE(files::ReadSteadily(clock, [&] { return ++reads < 0; }));
  EXPECT_EQ(reads, files::kReads);
  EXPECT_EQ(clock.pauses, std::vector<nanoseconds>(files::kReads - 1, files::kRereadPause));
  EXPECT_EQ(files::ChangedWhileRead("/r/a.dat"),
            "Cannot read file \"/r/a.dat\": it changed while it was read");

  TempDir dir;
  const std::string fifo = dir.file("kirmel.status");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string reason;
  bool whole = false;
  const std::vector<std::pair<std::string, std::string>> refused = {
      {fifo, "it is a named pipe, not a file"},
      {dir.str(), "it is a folder, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {dir.file("none"), "No such file or directory"}};
  for (const auto& [path, why] : refused) {
    EXPECT_EQ(files::OpenToRead(path, reason), -1);
    EXPECT_EQ(reason, why);
    EXPECT_FALSE(files::ReadHead(path, 100, reason));
    EXPECT_EQ(reason, why);
    EXPECT_FALSE(files::ReadTail(path, 100, whole, reason));
    EXPECT_EQ(reason, why);
  }
  const std::string log = dir.write("run.log", "first\nsecond\nthird\n");
  EXPECT_EQ(files::ReadHead(log, 8, reason), "first\nse");
  EXPECT_EQ(files::ReadTail(log, 8, whole, reason), "d\nthird\n");
  EXPECT_FALSE(whole);
  EXPECT_EQ(files::ReadTail(log, 100, whole, reason), "first\nsecond\nthird\n");
  EXPECT_TRUE(whole);
}
