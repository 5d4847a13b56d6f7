// Reading the drainage model's output file.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/FakeClock.h"
#include "init_fixture.h"

namespace kirmel::test {
namespace {

// One record: columns 3-5 the day, columns 66-73 the loss rate field.
std::string record(const std::string& day3, const std::string& rate8) {
  // Two spaces, the three-character day in columns 3-5, sixty filler characters for columns 6-65,
  // then the eight-character rate in columns 66-73 (2 + 3 + 60 = 65).
  return "  " + day3 + std::string(60, 'x') + rate8;
}

// Opening the message file first lets a stop write its error there; read() writes the text to
// macro.out, points the drainage file name at it and runs slmdin.
struct Macro : KernelFixture {
  void SetUp() override { openMessages(); }
  void read(const std::string& text) {
    s.fnslmdinp = dir.write("macro.out", text);
    k.slmdin();
  }
};

TEST_F(Macro, FixedColumnsWithImpliedDecimals) {
  std::string text = "heading that is skipped 999\r\n";
  text += record("  1", "   12345") + "\r\n";
  text += record(" 12", " 1.5E-02") + "\n";
  text += record("3  ", "  2.5-03") + "\r";
  text += record("  4", "        ") + "   trailing text ignored\n";
  text += "  5\n";  // a short record: the missing columns are blank
  read(text);
  ASSERT_EQ(s.ntslmd, 5);
  EXPECT_EQ(s.dayslmd[1], 1);
  // The digits 12345 with implied decimals read as 123.45, stored times 1000.
  EXPECT_FLOAT_EQ(s.lrslmd[1], 123.45f * 1000.0f);
  EXPECT_EQ(s.dayslmd[2], 12);
  // 1.5E-02 is 0.015, stored as 15 after the factor of 1000.
  EXPECT_FLOAT_EQ(s.lrslmd[2], 15.0f);
  EXPECT_EQ(s.dayslmd[3], 3);
  // An exponent without its E: 2.5-03 is 0.0025, stored as 2.5.
  EXPECT_FLOAT_EQ(s.lrslmd[3], 2.5f);
  EXPECT_EQ(s.dayslmd[4], 4);
  // An all-blank rate field reads as zero.
  EXPECT_EQ(s.lrslmd[4], 0.0f);
  EXPECT_EQ(s.dayslmd[5], 5);
  // The reader's unit 19 is closed once the file has been read.
  EXPECT_FALSE(env.units().isOpen(19));
}

TEST_F(Macro, AtMostOneThousandRecordsAreUsed) {
  std::string text = "heading\n";
  for (int n = 1; n <= 1200; ++n) {
    char day[8];
    // The day wraps at 1000, so the thousandth record carries day 0.
    std::snprintf(day, sizeof day, "%3d", n % 1000);
    text += record(day, "     100") + "\n";
  }
  read(text);
  EXPECT_EQ(s.ntslmd, 1000);
  EXPECT_EQ(s.dayslmd[999], 999);
  EXPECT_EQ(s.dayslmd[1000], 0);
  // The rate 100 with implied decimals is 1.00, stored as 1000.
  EXPECT_FLOAT_EQ(s.lrslmd[1000], 1000.0f);
}

TEST_F(Macro, MalformedRecordStopsNamingFileAndRecord) {
  std::string text = "heading\n" + record("  1", "    1.00") + "\n" + record("  2", "   1.0x0") + "\n";
  EXPECT_NE(stopStatus([&] { read(text); }), 0);
  std::string msg = readFile(dir.file("message.out"));
  // The heading counts as record 1, so the second data record is record 3.
  EXPECT_NE(msg.find(" Error in slin: record     3 of drainage model file " + dir.file("macro.out")), std::string::npos)
      << msg;
  EXPECT_NE(msg.find("columns 66-73"), std::string::npos) << msg;

  text = "heading\n" + record(" a1", "    1.00") + "\n";
  EXPECT_NE(stopStatus([&] { read(text); }), 0);
  EXPECT_NE(out.str().find("day number in columns 3-5"), std::string::npos) << out.str();
}

TEST_F(Macro, RecordWithoutEndStopsNamingFileAndRecord) {
  // Nothing is read after it; /dev/zero, which never ends a line, ends the
  // same way instead of filling memory.
  std::string text = "heading\n" + record("  1", "    1.00") + "\n" + std::string(70000, ' ');
  EXPECT_NE(stopStatus([&] { read(text); }), 0);
  EXPECT_NE(out.str().find(" Error in slin: record     3 of drainage model file " + dir.file("macro.out") +
                           "\n has no line end within 65536 characters\n"),
            std::string::npos)
      << out.str();
  // /dev/zero never gives a line end, so the reader stops on record 1, before the heading is over.
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  s.fnslmdinp = "/dev/zero";
  EXPECT_NE(stopStatus([&] { k.slmdin(); }), 0);
  EXPECT_NE(out.str().find(" Error in slin: record     1 of drainage model file /dev/zero\n"), std::string::npos)
      << out.str();
}

// Another program writes the file in place while it is read: it is read
// again after a pause and one version taken whole; a file that changes at
// every reading stops the run, naming it.
TEST_F(Macro, FileChangedWhileReadIsReadAgainOrRefused) {
  FakeClock clock;
  env.setReadClock(clock);
  const std::string first = "heading\n" + record("  1", "    1.00") + "\n";
  std::string second = first;
  second.replace(second.find("1.00"), 4, "2.00");
  s.fnslmdinp = dir.write("macro.out", first);
  // The hook rewrites the file after each of the first `changes` reads, alternating between second
  // and first; with one change the second read finds the file steady and takes rate 2.00, after
  // one pause.
  int reads = 0, changes = 1;
  env.setAfterInputRead([&](int) {
    if (++reads > changes) return;
    const std::string& text = reads % 2 ? second : first;
    const int fd = ::open(s.fnslmdinp.c_str(), O_WRONLY);
    EXPECT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(fd);
  });
  k.slmdin();
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(clock.pauses, std::vector<std::chrono::nanoseconds>{files::kRereadPause});
  ASSERT_EQ(s.ntslmd, 1);
  EXPECT_FLOAT_EQ(s.lrslmd[1], 2000.0f);
  reads = 0;
  // Now every read finds a change, so the reader gives up after kReads reads and stops.
  changes = 1000;
  EXPECT_NE(stopStatus([&] { k.slmdin(); }), 0);
  EXPECT_EQ(reads, files::kReads);
  EXPECT_NE(out.str().find(" Error in slin: drainage model file " + s.fnslmdinp +
                           " changed while it was read\n"),
            std::string::npos)
      << out.str();
}

TEST_F(Macro, MissingFileStops) {
  // No file of that name is written, so opening it fails and the run stops.
  s.fnslmdinp = dir.file("nothing.out");
  EXPECT_NE(stopStatus([&] { k.slmdin(); }), 0);
  EXPECT_NE(out.str().find("cannot open drainage model file " + dir.file("nothing.out")), std::string::npos);
}

}  // namespace
}  // namespace kirmel::test
