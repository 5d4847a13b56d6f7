// The record reader: line ends (CR LF, LF, lone CR), 1024-byte block
// boundaries, truncation of long lines, the line filter of the parser, and
// files that another program writes while they are read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "RdFixture.h"
#include "common/TempDir.h"
#include "datafile/RdParse.h"

namespace kirmel::test {
namespace {

struct Line {
  std::string text;
  int reclen;
  int trunc;
  bool operator==(const Line&) const = default;
};

struct RecordReading : RdFixture {
  std::vector<Line> lines(const std::string& bytes) {
    const std::string f = data("rec.inp", bytes);
    RecordReader r(env);
    r.RECOPEN(30, f);
    std::vector<Line> v;
    std::string line;
    int reclen = 0, trunc = 0;
    bool eof = false;
    for (int i = 0; i < 10000; ++i) {
      r.RECREAD(line, LINMAX, reclen, eof, trunc);
      if (eof) break;
      v.push_back(Line{line, reclen, trunc});
    }
    EXPECT_TRUE(eof);
    EXPECT_FALSE(env.units().isOpen(30));
    return v;
  }
};

TEST_F(RecordReading, EveryLineEndGivesTheSameLines) {
  const std::vector<Line> want = {{"a = 1", 5, 0}, {"", 0, 0}, {" b ", 2, 0}, {"c", 1, 0}};
  EXPECT_EQ(lines("a = 1\r\n\r\n b \r\nc\r\n"), want);
  EXPECT_EQ(lines("a = 1\n\n b \nc\n"), want);
  EXPECT_EQ(lines("a = 1\r\r b \rc\r"), want);
  EXPECT_EQ(lines("a = 1\r\n\n b \rc"), want);  // mixed, last line without an end
  EXPECT_TRUE(lines("").empty());
}

TEST_F(RecordReading, LineEndsAcrossBlockBoundaries) {
  // The CR of the first line is the last byte of the first block, its LF the
  // first byte of the second.
  const std::string first(1023, 'x');
  auto v = lines(first + "\r\nnext\r\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].reclen, 1023);
  EXPECT_EQ(v[0].trunc, 0);
  EXPECT_EQ(v[1].text, "next");
  // A line that spans three blocks is cut but its end is still found.
  const std::string longLine(2500, 'y');
  v = lines("s\r\n" + longLine + "\r\nz");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].trunc, 1);
  EXPECT_EQ(v[1].text.size(), 1023u);
  EXPECT_EQ(v[2].text, "z");
  // Exactly 1024 bytes with the last line end at the end of the block.
  v = lines(std::string(1022, 'q') + "\r\n");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].reclen, 1022);
}

TEST_F(RecordReading, TruncationCountsNonBlankCharactersOnly) {
  auto v = lines(std::string(1023, 'a') + std::string(40, ' ') + "\n");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].reclen, 1023);
  EXPECT_EQ(v[0].trunc, 0);
  v = lines(std::string(1024, 'a') + "\n");
  EXPECT_EQ(v[0].reclen, 1023);
  EXPECT_EQ(v[0].trunc, 1);
}

TEST_F(RecordReading, ReadingWithoutOpeningStops) {
  RecordReader r(env);
  std::string line;
  int reclen = 0, trunc = 0;
  bool eof = false;
  EXPECT_EQ(stops([&] { r.RECREAD(line, LINMAX, reclen, eof, trunc); }), 1);
  EXPECT_NE(console().find(" ERROR in RECREAD: system not initialized"), std::string::npos);
}

TEST_F(RecordReading, ParserSkipsCommentLinesAndStopsAtCtrlZ) {
  // Skipped lines still count: the error stands on line 6.
  const std::string f = data("skip.inp",
                             "* comment\n! comment\n\n   \n ! a comment token\nx = (\n\x1a\ny = )\n");
  EXPECT_EQ(stops([&] { rd.RDINIT(20, 0, f); }), 1);
  EXPECT_NE(console().find("    6 Value expected"), std::string::npos) << console();
  EXPECT_EQ(console().find("y = )"), std::string::npos) << console();
  EXPECT_NE(console().find("Number of errors in data file"), std::string::npos);

  const std::string g = data("ctrlz.inp", "x = 1\r\n\x1a rest\r\ny = (\r\n");
  rd.RDINIT(20, 0, g);
  int x = 0;
  rd.RDSINR("x", 0, 5, x);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(stops([&] { rd.RDSINR("y", 0, 5, x); }), 1);
  EXPECT_NE(console().find("Variable name not in data file"), std::string::npos);
}

TEST_F(RecordReading, TruncatedLineIsAnError) {
  const std::string f = data("long.inp", "x = " + std::string(1100, '1') + "\n");
  EXPECT_EQ(stops([&] { rd.RDINIT(20, 0, f); }), 1);
  EXPECT_NE(console().find("    1 Input record truncated"), std::string::npos) << console();
  // A comment line is skipped before its length is looked at.
  std::string text = "!";
  text.append(1100, 'c').append("\n*").append(1100, 's').append("\nx = 1\n");
  const std::string g = data("comment.inp", text);
  out.str("");
  rd.RDINIT(20, 0, g);
  int x = 0;
  rd.RDSINR("x", 0, 5, x);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(console(), "");
}

TEST_F(RecordReading, LineWithoutEndIsNotReadOn) {
  // Up to the bound a long line is cut and reported as any other.
  const auto max = static_cast<std::size_t>(RecordReader::kMaxRecord);
  auto v = lines(std::string(max, 'a') + "\r\nnext\r\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].trunc, 1);
  EXPECT_EQ(v[1].text, "next");
  // One byte more without a line end: the reader stops in the line.
  RecordReader r(env);
  r.RECOPEN(30, data("over.inp", std::string(max + 1, 'a') + "\r\nnext\r\n"));
  std::string line;
  int reclen = 0, trunc = 0;
  bool eof = false;
  r.RECREAD(line, LINMAX, reclen, eof, trunc);
  EXPECT_TRUE(r.runsOn());
  EXPECT_FALSE(eof);
  EXPECT_EQ(line.size(), static_cast<std::size_t>(LINMAX));
  r.RECCLOSE();
  EXPECT_FALSE(env.units().isOpen(30));
}

TEST_F(RecordReading, FileThatNeverEndsALineIsRefusedAtOnce) {
  // The line is named; nothing after it is read (the open parenthesis would
  // be an error), and the statement it cut short is not reported.
  std::string text = "x = 1\r\n* c\r\ny = ";
  text.append(static_cast<std::size_t>(RecordReader::kMaxRecord), '2').append("\r\nz = (\r\n");
  const std::string f = data("endless.inp", text);
  EXPECT_EQ(stops([&] { rd.RDINIT(20, 0, f); }), 1);
  const std::string c = console();
  EXPECT_NE(c.find(" Error(s) while reading from " + f + "\n"), std::string::npos) << c;
  EXPECT_NE(c.find("    3 No line end within 65536 characters"), std::string::npos) << c;
  EXPECT_EQ(c.find("Value expected"), std::string::npos) << c;
  EXPECT_EQ(c.find("End_Of_File"), std::string::npos) << c;
  EXPECT_EQ(c.find("truncated"), std::string::npos) << c;
  EXPECT_NE(c.find(" Number of errors in data file " + f + ":   1\n"), std::string::npos) << c;
  EXPECT_FALSE(exists("RD$00001.TMP"));
  // A device that gives bytes for ever without a line end ends the same way.
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  out.str("");
  EXPECT_EQ(stops([&] { rd.RDINIT(20, 0, "/dev/zero"); }), 1);
  EXPECT_NE(console().find(" Error(s) while reading from /dev/zero\n"), std::string::npos) << console();
  EXPECT_NE(console().find("    1 No line end within 65536 characters"), std::string::npos) << console();
  EXPECT_FALSE(exists("RD$00002.TMP"));
}

TEST_F(RecordReading, SignalEndsAReadFromAPipeThatGivesNothing) {
  // A named pipe that a writer holds open but never writes to: the read
  // waits until the signal's note is seen, and the stop leaves no cache file.
  const std::string fifo = dir.file("pipe.inp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  volatile std::sig_atomic_t note = 0;
  bool action = false;
  env.setInterrupt(&note, -1, [&] { action = true; });
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    note = SIGTERM;
  });
  const int status = stops([&] { rd.RDINIT(20, 0, fifo); });
  signaller.join();
  ::close(writer);
  env.setInterrupt(nullptr, -1);
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(action);
  EXPECT_FALSE(exists("RD$00001.TMP"));
  EXPECT_FALSE(env.units().isOpen(21));
}

// Writes `text` over a file from its start in 64-byte pieces, without
// truncating it, as another program saving in place does.
void rewriteInPlace(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  for (std::size_t at = 0; at < text.size(); at += 64) {
    const std::size_t n = std::min<std::size_t>(64, text.size() - at);
    ASSERT_EQ(::pwrite(fd, text.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
  }
  ::close(fd);
}

// Sets a file's access and modification times to `sec` after the epoch.  A
// file written just now gets an old time first, so that a write during the
// read shows in its times whatever the resolution of the file system's clock.
void setTimes(const std::string& path, long sec) {
  const timespec t[2] = {{sec, 0}, {sec, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0) << path;
}

TEST_F(RecordReading, FileChangedWhileReadIsReadAgainFromItsStart) {
  // Two versions of one length.  The first block of version 1 and the rest
  // of version 2 would give aaa = 1 and bbb twice ("name already used").
  const std::string v1 =
      "aaa = 1\r\n*" + std::string(1000, 'x') + "\r\nbbb = 1\r\n*" + std::string(300, 'y') + "\r\n";
  const std::string v2 =
      "aaa = 2\r\n*" + std::string(1100, 'x') + "\r\nbbb = 2\r\n*" + std::string(200, 'y') + "\r\n";
  ASSERT_EQ(v1.size(), v2.size());
  const std::string f = data("twice.inp", v1);
  setTimes(f, 1'000'000'000);
  int reads = 0;
  env.setAfterInputRead([&](int) {
    if (++reads == 1) rewriteInPlace(f, v2);
  });
  ASSERT_EQ(env.units().openWrite(40, dir.file("log.out")), true);
  rd.RDINIT(20, 40, f);
  int a = 0, b = 0;
  rd.RDSINR("aaa", 0, 5, a);
  rd.RDSINR("bbb", 0, 5, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(reads, 4);  // two blocks, twice
  // The listing of the mixed read is neither shown nor logged.
  EXPECT_EQ(console(), "");
  env.units().close(40);
  const std::string log = readFile(dir.file("log.out"));
  EXPECT_EQ(log.find("rror"), std::string::npos) << log;
  EXPECT_NE(log.find(" with   2 variables parsed by RDINDX\n"), std::string::npos) << log;
}

TEST_F(RecordReading, EveryChangeCountsAlsoWhileSettlingButAPipeIsReadOnce) {
  // New times (utimensat; the change time follows): read again.
  const std::string f = data("touched.inp", "x = 1\r\n");
  setTimes(f, 1'000'000'000);
  int reads = 0;
  env.setAfterInputRead([&](int) {
    if (++reads == 1) setTimes(f, 1'000'000'001);
  });
  rd.RDINIT(20, 0, f);
  EXPECT_EQ(reads, 2);
  // The change time alone (a new mode): read again, when the clock of the
  // file system tells the two times apart.
  const std::string g = data("chmod.inp", "x = 1\r\n");
  struct stat before;
  ASSERT_EQ(::stat(g.c_str(), &before), 0);
  reads = 0;
  env.setAfterInputRead([&](int) {
    if (++reads == 1) ::chmod(g.c_str(), 0600);
  });
  rd.RDINIT(20, 0, g);
  struct stat after;
  ASSERT_EQ(::stat(g.c_str(), &after), 0);
  if (before.st_ctim.tv_sec != after.st_ctim.tv_sec || before.st_ctim.tv_nsec != after.st_ctim.tv_nsec) {
    EXPECT_EQ(reads, 2);
  }
  // A named pipe cannot be read again: what came through it is the file,
  // though its writer's writes during the read change its times.  Its first
  // block ends with a Ctrl-Z line, which ends the reading; a read again
  // would find the second block.
  const std::string fifo = dir.file("pipe.inp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string first = "x = 1\r\n*" + std::string(1011, 'p') + "\r\n\x1a\r\n";
  const std::string second = "x = 7\r\n\x1a\r\n";
  ASSERT_EQ(first.size(), 1024u);
  ASSERT_EQ(::write(writer, first.data(), first.size()), 1024);
  setTimes(fifo, 1'000'000'000);
  reads = 0;
  env.setAfterInputRead([&](int) {
    if (++reads == 1) {
      EXPECT_EQ(::write(writer, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    }
  });
  rd.RDINIT(20, 0, fifo);
  ::close(writer);
  int x = 0;
  rd.RDSINR("x", 0, 9, x);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(console(), "");
  // A file changed a moment before its read (written in place just now, so
  // not sealed) is taken once it has been left alone for the quiet time: the
  // stamp waits for the rest of it, and a change in that wait, as from a
  // writer that was between two of its pieces, makes it wait again.
  const std::string h = dir.file("settling.inp");
  std::ofstream(h, std::ios::binary) << "x = 1\r\n";
  rewriteInPlace(h, "x = 2\r\n");
  clock.AfterChangeOf(h, std::chrono::milliseconds(30));
  clock.pauses.clear();
  clock.onPause = [&](std::chrono::nanoseconds) {
    if (clock.pauses.size() > 1) return;
    rewriteInPlace(h, "x = 3\r\n");
    clock.AfterChangeOf(h, std::chrono::milliseconds(10));
  };
  reads = 0;
  env.setAfterInputRead([&](int) { ++reads; });
  rd.RDINIT(20, 0, h);
  using std::chrono::milliseconds;
  EXPECT_EQ(clock.pauses,
            (std::vector<std::chrono::nanoseconds>{milliseconds(70), milliseconds(90)}));
  EXPECT_EQ(reads, 1);
  rd.RDSINR("x", 0, 5, x);
  EXPECT_EQ(x, 3);
  // A file our own writers wrote whole (sealed) is read at once, however
  // new: a save followed by a run does not wait.
  const std::string sealed = data("sealed.inp", "x = 4\r\n");
  if (!files::SealFile(sealed)) GTEST_SKIP() << "the file system tells no birth time";
  clock.AfterChangeOf(sealed, std::chrono::nanoseconds(0));
  clock.pauses.clear();
  clock.onPause = {};
  rd.RDINIT(20, 0, sealed);
  EXPECT_TRUE(clock.pauses.empty());
  rd.RDSINR("x", 0, 5, x);
  EXPECT_EQ(x, 4);
}

TEST_F(RecordReading, FileThatKeepsChangingIsRefused) {
  const std::string f = data("restless.inp", "x = (\r\n");
  long t = 1'000'000'000;
  setTimes(f, t);
  int reads = 0;
  env.setAfterInputRead([&](int) {
    ++reads;
    setTimes(f, ++t);
  });
  ASSERT_EQ(env.units().openWrite(40, dir.file("log.out")), true);
  EXPECT_EQ(stops([&] { rd.RDINIT(20, 40, f); }), 1);
  EXPECT_EQ(reads, files::kReads);
  // A pause before each read again, for the writer to finish.
  EXPECT_EQ(clock.pauses,
            std::vector<std::chrono::nanoseconds>(files::kReads - 1, files::kRereadPause));
  // The error of the syntax is no version's: only the refusal is told.
  const std::string msg = " ERROR in RDDATA: data file " + f + " changed while it was read\n";
  EXPECT_EQ(console(), msg + " Press <Enter>\n");
  EXPECT_EQ(readFile(dir.file("log.out")), "\n" + msg);
  EXPECT_FALSE(exists("RD$00001.TMP"));
  // A later file is read as usual.
  env.setAfterInputRead({});
  rd.RDINIT(20, 0, data("still.inp", "x = 3\r\n"));
  int x = 0;
  rd.RDSINR("x", 0, 5, x);
  EXPECT_EQ(x, 3);
}

}  // namespace
}  // namespace kirmel::test
