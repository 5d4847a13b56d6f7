// Record reader: raw 1024-byte blocks split into lines by the library itself.
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "datafile/FileOpen.h"
#include "datafile/RdParse.h"

namespace kirmel {

namespace {
constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;

bool sameTime(const std::timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}  // namespace

void RecordReader::RECOPEN(int iunit, const std::string& file) {
  // The general open routine applies its checks (name, unit, existence) and
  // stops on failure; the file is then reopened as a raw byte stream.
  FOPENR(env_, iunit, file, "RDO", " ");
  std::string path = file;
  if (Unit* u = env_.units().get(iunit)) path = u->path;
  env_.units().close(iunit);
  std::FILE* fp = openForReading(path);
  if (!fp) {
    FOPERR(env_, iunit, file, "RDO", "FS", 0, " ", 0);
  }
  env_.units().attach(iunit, file, path, fp, Form::Binary, Access::Sequential, 0, false);
  // The state of the file before its first byte is read; RECCLOSE compares.
  struct stat st;
  regular_ = ::fstat(::fileno(fp), &st) == 0 && S_ISREG(st.st_mode);
  if (regular_) {
    size_ = static_cast<long long>(st.st_size);
    mtim_ = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    ctim_ = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  }
  changed_ = false;
  unit_ = iunit;
  file_ = file;
  pos_ = 1024;
  blockLen_ = 1024;
  lastBlock_ = false;
  endReached_ = false;
  closed_ = false;
  initialised_ = true;
  skipLf_ = false;
  runsOn_ = false;
}

void RecordReader::stop(const std::string& msg) {
  if (beforeStop_) beforeStop_();
  ERRSTOP(env_, "RECREAD", msg);
}

// Next byte of the file; false when the file is exhausted.
bool RecordReader::nextByte(unsigned char& b) {
  if (pos_ >= blockLen_) {
    if (lastBlock_) return false;
    Unit* u = env_.units().get(unit_);
    if (!u || !u->fp) stop("internal error");
    // A pipe may deliver less than a block at a time; only an empty read is
    // the end of the file.  The read ends on a signal.
    const long n = env_.readInput(::fileno(u->fp), block_.data(), block_.size());
    if (n < 0) stop("cannot read the data file " + file_);
    blockLen_ = static_cast<int>(n);
    pos_ = 0;
    if (blockLen_ == 0) {
      lastBlock_ = true;
      return false;
    }
  }
  b = block_[static_cast<std::size_t>(pos_++)];
  return true;
}

void RecordReader::RECREAD(std::string& line, int lenmax, int& reclen, bool& eof, int& trunc) {
  if (!initialised_) stop("system not initialized");
  line.clear();
  eof = false;
  trunc = 0;
  reclen = 0;
  runsOn_ = false;
  long long count = 0;     // characters of the line
  long long nonBlank = 0;  // position of its last non-blank character
  bool any = false;
  unsigned char b = 0;
  // Every pass consumes one byte; a line ends within kMaxRecord + 1 bytes.
  for (;;) {
    if (!nextByte(b)) {
      if (any) break;
      RECCLOSE();
      endReached_ = true;
      initialised_ = false;
      eof = true;
      line.clear();
      return;
    }
    if (skipLf_) {
      skipLf_ = false;
      if (b == kLF) continue;
    }
    if (b == kCR) {
      skipLf_ = true;
      break;
    }
    if (b == kLF) break;
    any = true;
    if (++count > kMaxRecord) {
      // No line end in sight (a device such as /dev/zero gives none): the
      // line is not read on, and the caller ends the file here.
      runsOn_ = true;
      break;
    }
    if (static_cast<long long>(line.size()) < lenmax) line.push_back(static_cast<char>(b));
    if (b != ' ') nonBlank = count;
  }
  if (nonBlank > lenmax) {
    reclen = lenmax;
    trunc = 1;
  } else {
    reclen = static_cast<int>(nonBlank);
  }
}

void RecordReader::RECCLOSE() {
  if (closed_) return;
  Unit* u = env_.units().get(unit_);
  if (regular_ && u && u->fp) changed_ = !settled(::fileno(u->fp));
  env_.units().close(unit_);
  closed_ = true;
}

bool RecordReader::settled(int fd) {
  // Every byte that was read came after the state taken by RECOPEN: when
  // the same descriptor tells another size or time, a write fell within the
  // reading.  A descriptor that cannot tell counts as changed.
  auto asOpened = [&] {
    struct stat st;
    return ::fstat(fd, &st) == 0 && static_cast<long long>(st.st_size) == size_ &&
           sameTime(mtim_, st.st_mtim) && sameTime(ctim_, st.st_ctim);
  };
  if (!asOpened()) return false;
  // A program that saves over a file in place writes it in pieces, and
  // between two of them the file at rest mixes two versions: only its age
  // tells it from a finished save.  A file changed less than kQuietTime
  // before it was read is taken only once it has stayed so that long.  (A
  // clock set back makes the age negative: the whole time is waited.)
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  const auto age = std::chrono::seconds(now.tv_sec - ctim_.tv_sec) +
                   std::chrono::nanoseconds(now.tv_nsec - ctim_.tv_nsec);
  if (age >= kQuietTime) return true;
  env_.pause(age < std::chrono::nanoseconds(0) ? std::chrono::nanoseconds(kQuietTime) : kQuietTime - age);
  return asOpened();
}

}  // namespace kirmel
