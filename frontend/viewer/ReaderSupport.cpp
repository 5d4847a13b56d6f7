/*
 * Implements the read context's reporting, the number conversions, a block-buffered line source
 * and a token scanner built on it. A reader drives a TFileScan, which owns a TLineSource: the
 * source reads the file in blocks and hands out lines as views into its buffer, and the scan skips
 * comment lines and splits the remaining lines into tokens. Bad content is thrown as TReadFault,
 * caught by the reader and passed to Report or Refuse. Closing the file tells the context how it
 * was read, through Closed. ReadSteadily and the output cache use that record to decide whether a
 * reading counts.
 */
#include "frontend/viewer/ReaderSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "frontend/model/Numbers.h"
#include "platform/Paths.h"
#include "platform/Printable.h"

namespace kirmel::fe {

// ---- context ----

TReadContext::TReadContext(TMessageSink sink, char decimalSeparator, TReadProgress progress)
    : sink_(std::move(sink)), decimalSeparator_(decimalSeparator), progress_(std::move(progress)) {}

TReadContext::TReadContext(const Parser& parser, TReadProgress progress)
    : sink_([&parser](const std::string& message) { parser.ShowMessage(message); }),
      decimalSeparator_(parser.DecimalSeparator()),
      progress_(std::move(progress)) {}

void TReadContext::Report(const std::string& fileName, const std::string& message) {
  // The spoilt check comes before the insert, so a reading that a change spoilt does not mark the
  // file as named, and a later steady reading can still report it.
  if (Spoilt() || !named_.insert(fileName).second) return;
  if (sink_) sink_(message);
}

void TReadContext::ReportStopped(const std::string& fileName, const std::string& message,
                                 bool atEnd) {
  // A fault at the end goes to the judge instead of the sink. It is not marked named, and a later
  // fault for the same path overwrites the kept message.
  if (atEnd && judge_) {
    // Whether the file ends where the kernel stopped or got to, or is
    // damaged, is the judge's to say.
    if (!Spoilt()) endFaults_[fileName] = message;
    return;
  }
  // In a run still being written, every stopped fault that the judge did not take is dropped,
  // including damage found inside the file.
  if (runStillWritten_) return;
  Report(fileName, message);
}

std::string TReadContext::TakeEndFault(const std::string& fileName) {
  const auto it = endFaults_.find(fileName);
  // The message is erased once taken, so judging the same file again yields "".
  if (it == endFaults_.end()) return {};
  std::string message = std::move(it->second);
  endFaults_.erase(it);
  return message;
}

// ---- texts shown ----

std::string ShownMessage(std::string_view message) {
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t cr = message.find('\r', start);
    // When no CR remains, npos is passed as the length, so the rest of the message is taken. For
    // example, "a\rb" becomes ShownText("a") + CR + ShownText("b").
    out += ShownText(message.substr(start, cr == std::string_view::npos ? cr : cr - start));
    if (cr == std::string_view::npos) return out;
    out += '\r';
    start = cr + 1;
  }
}

void TReadContext::Closed(TFileRead read) {
  // Only the first file that changed during a steady reading is recorded, and only while
  // ReadSteadily is running. Outside it, a change is stored in lastRead_ only.
  if (read.Changed && steady_ && spoilt_.empty()) spoilt_ = read.Path;
  if (read.Grew) anyGrew_ = true;
  lastRead_ = std::move(read);
}

// ---- reports ----

TMessageSink TReadReports::Sink() {
  return [this](const std::string& message) { messages_.push_back(message); };
}

std::string TReadReports::Take() {
  std::string text;
  for (const std::string& message : messages_) {
    // Messages are joined with CR and no CR is added at the end, so {"x", "y"} gives "x\ry".
    if (!text.empty()) text += '\r';
    text += message;
  }
  messages_.clear();
  return text;
}

// ---- numbers ----

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ConvertReal(std::string_view token, bool commaToo, double& value) {
  // The token rewritten for from_chars: no "+", "." as separator.  Longer
  // tokens take the general conversion, which follows the same rule.
  char plain[64];
  // Tokens of 64 characters or more bypass the local buffer. With commaToo, every '.' becomes ','
  // so the general conversion is handed a single separator character.
  if (token.size() >= sizeof plain) {
    std::string text(token);
    if (commaToo) std::replace(text.begin(), text.end(), '.', ',');
    return TryStrToFloat(text, commaToo ? ',' : '.', value);
  }
  std::size_t n = 0;
  std::size_t i = 0;
  const std::size_t size = token.size();
  // A '+' is dropped because from_chars does not accept a leading plus sign.
  if (i < size && (token[i] == '+' || token[i] == '-')) {
    if (token[i] == '-') plain[n++] = '-';
    ++i;
  }
  int digits = 0;
  bool separator = false;
  for (; i < size; ++i) {
    const char c = token[i];
    if (IsDigit(c)) {
      plain[n++] = c;
      ++digits;
    } else if (!separator && (c == '.' || (commaToo && c == ','))) {
      plain[n++] = '.';
      separator = true;
    } else {
      break;
    }
  }
  // At least one mantissa digit is required, so "-", "." and "e5" fail.
  if (digits == 0) return false;
  if (i < size && (token[i] == 'e' || token[i] == 'E')) {
    plain[n++] = 'e';
    ++i;
    if (i < size && (token[i] == '+' || token[i] == '-')) plain[n++] = token[i++];
    int exponentDigits = 0;
    for (; i < size && IsDigit(token[i]); ++i, ++exponentDigits) plain[n++] = token[i];
    // An exponent needs at least one digit: "1e" and "1e+" fail.
    if (exponentDigits == 0) return false;
  }
  if (i != size) return false;
  double v = 0;
  const auto result = std::from_chars(plain, plain + n, v, std::chars_format::general);
  // An overflowing value such as "1e999" fails through ec. On every failure, value is left
  // unchanged.
  if (result.ec != std::errc() || result.ptr != plain + n || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ConvertInteger(std::string_view token, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  // An empty token, or a sign alone, fails.
  if (i == token.size()) return false;
  long long v = 0;
  for (; i < token.size(); ++i) {
    if (!IsDigit(token[i])) return false;
    v = v * 10 + (token[i] - '0');
    // v never grows past INT_MAX + 1, so the long long cannot overflow. That one extra value lets
    // "-2147483648" through, while the check below refuses "2147483648".
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

namespace detail {

namespace {

constexpr std::size_t kBlock = 1024 * 1024;

std::string At(const std::string& fileName, long line, const std::string& what) {
  return ShownText(fileName) + ", line " + std::to_string(line) + ": " + what;
}

}  // namespace

// ---- lines ----

TLineSource::TLineSource(const std::string& fileName, std::size_t longestLine,
                         TReadContext& context, files::TReadMode mode)
    : fileName_(fileName), longestLine_(longestLine), context_(context), mode_(mode) {}

TLineSource::~TLineSource() { Close(); }

bool TLineSource::Open() {
  // Closing first reports any file opened before to the context before a new one is opened.
  Close();
  // A name found on disk names the file from now on, also when it is refused.
  if (const auto resolved = paths::resolveExisting(fileName_)) fileName_ = *resolved;
  std::string reason;
  fd_ = files::OpenToRead(fileName_, stamp_, reason, mode_, context_.Clock());
  if (fd_ < 0) {
    context_.Report(fileName_, "Cannot open file \"" + ShownText(fileName_) + "\": " + reason);
    return false;
  }
  // The size at opening bounds a MayGrow read in Fill.
  size_ = static_cast<std::uint64_t>(stamp_.Stat().st_size);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  // A block of the file at a time, or the whole of a smaller file; always
  // room for two of the longest lines.  Not cleared: every byte used is read.
  const std::size_t least = 2 * longestLine_ + 16;
  // For a 10,000-byte kernel file with 160-character lines: min(10000, 1 MiB) + 16 = 10016, inside
  // [336, 1 MiB]. A 50 MB file gets 1 MiB. With 1 MiB measured lines, least and the upper bound
  // are both 2 MiB + 16.
  const std::size_t capacity =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kBlock)) + 16,
                              least, std::max(kBlock, least));
  buffer_.reset(new char[capacity]);
  capacity_ = capacity;
  begin_ = end_ = 0;
  done_ = 0;
  atEnd_ = false;
  lineNumber_ = 0;
  terminated_ = true;
  // Progress is asked once before any byte is read. A cancel closes the file, which tells the
  // context, before throwing.
  if (!context_.Progress(fileName_, 0, size_)) {
    Close();
    throw TReadCancelled();
  }
  return true;
}

void TLineSource::Close() {
  if (fd_ >= 0) {
    // The read state is taken while the descriptor is still open. The destructor also calls Close,
    // so a file left by an exception is closed and reported too.
    const files::TReadState state = stamp_.State(fd_);
    context_.Closed({fileName_, stamp_.Stat(), state == files::TReadState::Changed,
                     state == files::TReadState::Grew});
    ::close(fd_);
  }
  fd_ = -1;
  buffer_.reset();
  capacity_ = 0;
}

bool TLineSource::Fill() {
  if (atEnd_ || fd_ < 0) return false;
  // Compacting moves the unread bytes to the buffer's start, which invalidates every view handed
  // out before.
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A file that may grow is read as far as it went when it was opened.
  std::size_t want = capacity_ - end_;
  // Once done_ reaches the size at opening, want is 0 and n stays 0, so the read ends there even
  // if the file has grown. The inner min keeps the subtraction from wrapping.
  if (mode_ == files::TReadMode::MayGrow)
    want = static_cast<std::size_t>(std::min<std::uint64_t>(want, size_ - std::min(size_, done_)));
  ssize_t n = 0;
  // Because a line longer than longestLine is refused before a Fill, at most longestLine bytes are
  // ever kept. The capacity of at least 2 * longestLine + 16 therefore always leaves room to read.
  if (want > 0) {
    do {
      n = ::read(fd_, buffer_.get() + end_, want);
    } while (n < 0 && errno == EINTR);
  }
  // Read errors other than EINTR become a fault that is not AtEnd.
  if (n < 0)
    throw TReadFault{ShownText(fileName_) + ": the file could not be read (" +
                     std::strerror(errno) + ")"};
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  done_ += static_cast<std::uint64_t>(n);
  // The total passed is max(size_, done_), so a settled file read past its first size never
  // reports done above size.
  if (!context_.Progress(fileName_, done_, std::max(size_, done_))) throw TReadCancelled();
  return true;
}

void TLineSource::TooLong() const {
  throw TReadFault{At(fileName_, lineNumber_ + 1,
                      "the line is longer than the " + std::to_string(longestLine_) +
                          " characters a line of this file can hold")};
}

bool TLineSource::Next(std::string_view& line) {
  if (fd_ < 0) return false;
  for (;;) {
    const char* b = buffer_.get() + begin_;
    const char* e = buffer_.get() + end_;
    const auto* lf = static_cast<const char*>(std::memchr(b, '\n', static_cast<std::size_t>(e - b)));
    const char* stop = lf ? lf : e;
    // The CR search stops at the LF, so in a CR LF pair the CR is found first and the LF is
    // skipped below.
    const auto* cr = static_cast<const char*>(std::memchr(b, '\r', static_cast<std::size_t>(stop - b)));
    const char* lineEnd;
    const char* next;
    if (cr) {
      // A CR as the last byte read may be the first half of a CR LF.
      if (cr + 1 == e && !atEnd_) {
        if (static_cast<std::size_t>(cr - b) > longestLine_) TooLong();
        Fill();
        continue;
      }
      lineEnd = cr;
      next = cr + 1;
      if (next < e && *next == '\n') ++next;
      terminated_ = true;
    } else if (lf) {
      lineEnd = lf;
      next = lf + 1;
      terminated_ = true;
    } else {
      // A line is judged too long from the buffered bytes, before more of it is read.
      if (static_cast<std::size_t>(e - b) > longestLine_) TooLong();
      if (!atEnd_) {
        Fill();  // moves the unread bytes: the views above are stale
        continue;
      }
      // A file that ends with a line end yields no empty last line.
      if (b == e) return false;
      lineEnd = e;
      next = e;
      terminated_ = false;
    }
    if (static_cast<std::size_t>(lineEnd - b) > longestLine_) TooLong();
    line = std::string_view(b, static_cast<std::size_t>(lineEnd - b));
    begin_ = static_cast<std::size_t>(next - buffer_.get());
    ++lineNumber_;
    return true;
  }
}

// ---- tokens ----

TFileScan::TFileScan(TReadContext& context, std::string fileName, TFileRules rules)
    : context_(context),
      rules_(rules),
      source_(fileName, rules.LongestLine, context,
              rules.UserFile ? files::TReadMode::Settled : files::TReadMode::MayGrow) {}

bool TFileScan::Open() {
  haveLine_ = false;
  line_ = {};
  column_ = 0;
  return source_.Open();
}

void TFileScan::Close() {
  source_.Close();
  haveLine_ = false;
  line_ = {};
}

bool TFileScan::ReadDataLine() {
  haveLine_ = false;
  line_ = {};
  column_ = 0;
  std::string_view raw;
  while (source_.Next(raw)) {
    // Empty lines and lines starting with "*" or " *" are skipped before the line-end check, so a
    // cut comment line is never a fault.
    if (raw.empty() || raw[0] == '*' || (raw.size() >= 2 && raw[0] == ' ' && raw[1] == '*'))
      continue;
    // The kernel ends every line: a last line without its end that is
    // shorter than a row (blanks only, perhaps) is where the file was cut.
    if (!source_.Terminated() && !rules_.UserFile && (rowWidth_ == 0 || raw.size() < rowWidth_))
      throw TReadFault{At(FileName(), Line(), "the file ends inside this line (it has no line end)"),
                       true};
    // A line of blanks, or one whose content a "!" ends at once, holds no
    // token either.
    const std::size_t first = raw.find_first_not_of(' ');
    // column_ starts at the first non-blank character.
    if (first == std::string_view::npos || raw[first] == '!') continue;
    line_ = raw;
    column_ = first;
    haveLine_ = true;
    return true;
  }
  return false;
}

bool TFileScan::AtToken() {
  while (column_ < line_.size() && line_[column_] == ' ') ++column_;
  if (column_ >= line_.size()) return false;
  if (line_[column_] == '!') {
    // Moving the cursor to the end makes every later AtToken on this line false.
    column_ = line_.size();  // the rest of the line is a comment
    return false;
  }
  return true;
}

std::string_view TFileScan::TakeToken() {
  const std::size_t start = column_;
  // For "(1.5" the "(" is returned alone and the cursor stays on "1". For "(a" the loop runs on to
  // the next blank.
  if (line_[column_] == '(') {
    ++column_;
    if (column_ < line_.size() && (line_[column_] == '.' || IsDigit(line_[column_])))
      return line_.substr(start, 1);
  }
  while (column_ < line_.size() && line_[column_] != ' ') ++column_;
  return line_.substr(start, column_ - start);
}

bool TFileScan::First(std::string_view& token) {
  // Tokens left on the current line are taken first, so First and Find step through every token,
  // not only those at the start of a line.
  if (!(haveLine_ && AtToken()) && !ReadDataLine()) return false;
  recordLine_ = Line();
  token = TakeToken();
  return true;
}

std::string_view TFileScan::Next(bool sameLine) {
  if (haveLine_ && AtToken()) return TakeToken();
  // The fault names the line the record started on, which First recorded.
  if (sameLine) FailAt(recordLine_, "the line ends before the record is complete");
  // Running out of file while following a record across lines is an AtEnd fault.
  if (!ReadDataLine()) FailAtEnd("the file ends before the record is complete");
  return TakeToken();
}

bool TFileScan::NextOnLine(std::string_view& token) {
  if (!(haveLine_ && AtToken())) return false;
  token = TakeToken();
  return true;
}

void TFileScan::ExpectEndOfLine() {
  if (haveLine_ && AtToken()) Fail("the line holds more values than a record");
}

void TFileScan::Skip(int count) {
  // Uses the same-line Next, so a short line fails at the record's line.
  for (int i = 0; i < count; ++i) Next();
}

int TFileScan::TokensLeft() {
  if (!haveLine_) return 0;
  const std::size_t column = column_;
  int count = 0;
  while (AtToken()) {
    TakeToken();
    ++count;
  }
  // AtToken may move the cursor to the line end on a "!", but the column is restored, so nothing
  // is consumed.
  column_ = column;
  return count;
}

bool TFileScan::NextLine() { return ReadDataLine(); }

bool TFileScan::NextRawLine(std::string_view& line) {
  haveLine_ = false;
  line_ = {};
  column_ = 0;
  // Skips no comments and makes no line-end check. The caller sees an unterminated last line
  // through LineTerminated.
  if (!source_.Next(line)) return false;
  line_ = line;
  haveLine_ = true;
  recordLine_ = Line();
  return true;
}

void TFileScan::Find(std::string_view word) {
  std::string_view token;
  while (First(token))
    if (token == word) return;
  FailAtEnd("the heading word \"" + std::string(word) + "\" was not found");
}

double TFileScan::Real(std::string_view token) const {
  double value = 0;
  // A user's file always accepts ','. A kernel file accepts it only when the user's separator is
  // ','.
  const bool commaToo = rules_.UserFile || context_.DecimalSeparator() == ',';
  if (!ConvertReal(token, commaToo, value))
    Fail("Illegal floating-point value: \"" + ShownText(token) + "\"");
  return value;
}

int TFileScan::Integer(std::string_view token) const {
  int value = 0;
  if (!ConvertInteger(token, value)) {
    std::string what = "Illegal integer value: " + ShownText(token);
    // A field of asterisks gets the hint that the value did not fit.
    if (!token.empty() && token.find_first_not_of('*') == std::string_view::npos)
      what += " (the value did not fit its field)";
    Fail(what);
  }
  return value;
}

int TFileScan::Step(std::string_view token) const {
  // Asterisks are mapped before Integer, so an overflowing step field is no fault. Negative steps
  // are.
  if (!token.empty() && token.find_first_not_of('*') == std::string_view::npos)
    return kStepDidNotFit;
  const int step = Integer(token);
  if (step < 0) Fail("Illegal time step: " + ShownText(token));
  return step;
}

void TFileScan::Fail(const std::string& what) const { FailAt(Line(), what); }

void TFileScan::FailAt(long line, const std::string& what) const {
  throw TReadFault{At(FileName(), line, what)};
}

void TFileScan::FailAtEnd(const std::string& what) const {
  // Line() is 0 only when no line was ever read, which means the file held no bytes.
  if (Line() == 0) throw TReadFault{ShownText(FileName()) + ": the file is empty", true};
  throw TReadFault{At(FileName(), Line(), what), true};
}

std::string TFileScan::Report(const TReadFault& fault) {
  // Closing before reporting lets Closed mark a steady reading as spoilt when the file changed, so
  // its message is held back.
  Close();
  context_.ReportStopped(FileName(), fault.message, fault.AtEnd);
  return fault.message;
}

std::string TFileScan::Refuse(const TReadFault& fault) {
  Close();
  // Refusal bypasses ReportStopped, so neither the judge nor the run-still-written setting can
  // suppress it.
  context_.Report(FileName(), fault.message);
  return fault.message;
}

}  // namespace detail
}  // namespace kirmel::fe
