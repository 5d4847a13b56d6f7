// How a run ended: the status a script recorded, and what KIRMEL said
// about it on its console and in its message file.
#include "frontend/editor/Run.h"
#include "frontend/editor/RunShared.h"

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "frontend/model/Numbers.h"
#include "platform/Paths.h"
#include "platform/Printable.h"

namespace kirmel::fe {
namespace {

namespace fs = std::filesystem;
using namespace runs;

// How much of the end of a console log is examined.
constexpr std::uintmax_t kLogTail = 64 * 1024;
// The last lines quoted from a console that speaks of no error.
constexpr std::size_t kQuotedLines = 5;
// How many of the last console lines are searched for an error.
constexpr std::size_t kErrorWindow = 12;
// The most lines a report of the kernel writes before its error line (the
// data-file reader names its routine, file, variable and declared length).
constexpr std::size_t kLeadLines = 4;
// The kernel's progress line, never part of a report.
constexpr std::string_view kProgressLine = "Time simulated:";
// The data-file library's report of the syntax errors of one file: its
// heading, a line for each error with a line under it that marks the
// place, and at the end the number of errors.
constexpr std::string_view kReportHeading = "Error(s) while reading from ";
constexpr std::string_view kErrorCount = "Number of errors in data file ";
// The most console lines a message quotes: with the lines about the run
// around them, the message box fits a screen 768 pixels high.  A longer
// report keeps its first lines and its last ones (the number of errors and
// the stop), and says how many lines it leaves out and where they are.
constexpr std::size_t kMostQuoted = 20;
constexpr std::size_t kLastQuoted = 2;
// A line of the kernel names a file by its whole path; a longer line is not
// the kernel's and is shortened.
constexpr std::size_t kQuotedWidth = paths::kMaxPath + 160;
// Exit statuses of the shell that runs the kernel: a kernel it found but
// could not execute, one it did not find, and 128 + the number of the signals
// that come from outside (a closed terminal, Ctrl+C, kill, terminate).
constexpr int kNotExecutable = 126;
constexpr int kNotFound = 127;
constexpr int kHangUp = 128 + SIGHUP;
constexpr int kInterrupt = 128 + SIGINT;
constexpr int kKilled = 128 + SIGKILL;
constexpr int kTerminated = 128 + SIGTERM;


// A text to show: runs of blanks as one (the kernel aligns columns that a
// message box does not keep), control characters as \xNN, cut to a
// readable length at a character boundary.
std::string ShownLine(std::string_view text) {
  std::string blanks;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (blanks.empty() || blanks.back() != ' ') blanks += ' ';
    } else {
      blanks += c;
    }
  }
  std::string out = ShownText(blanks);
  if (out.size() > kQuotedWidth) {
    std::size_t cut = kQuotedWidth;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "...";
  }
  return out;
}

// A line of the data-file library's report that only marks a place in the
// line above it ("^--^", "<----^").  A message box writes its text in a
// proportional font, where no run of blanks keeps such a mark under what it
// marks, so the quote leaves these lines out: the line number and the
// excerpt in brackets above them say where the error is.
bool MarksAPlace(std::string_view line) {
  if (line.find_first_of("^<") == std::string_view::npos) return false;
  return line.find_first_not_of("^<- \t") == std::string_view::npos;
}

bool SpeaksOfError(std::string_view line) {
  static constexpr std::string_view word = "error";
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i + word.size() <= line.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() &&
           (line[i + k] | 0x20) == word[k])  // ASCII letters in either case
      ++k;
    if (k == word.size()) return true;
  }
  return false;
}


// The status the status file in runDir records, and the run's id in `id`.
std::optional<int> ReadStatusFile(const std::string& runDir, std::string& id) {
  bool ok = false;
  const std::string text = ReadSmallFile(runDir + "/" + kStatusFile, 4096, ok);
  if (!ok) return std::nullopt;
  const std::vector<std::string_view> lines = Lines(text);
  int status = 0;
  if (lines.size() < 2 || !TryStrToInt(lines[0], status)) return std::nullopt;
  id = std::string(lines[1]);
  return status;
}


}  // namespace

std::optional<int> ReadRunStatus(const std::string& runDir, const std::string& id) {
  std::string recorded;
  const std::optional<int> status = ReadStatusFile(runDir, recorded);
  return recorded == id ? status : std::nullopt;
}

std::optional<int> ReadLastRunStatus(const std::string& runDir) {
  std::string id;
  const std::optional<int> status = ReadStatusFile(runDir, id);
  if (!status || id.empty()) return std::nullopt;
  // The script records the status after the kernel has ended, so the
  // message file of that kernel is never newer than the status.
  struct stat statusFile, messages;
  if (::stat((runDir + "/" + kStatusFile).c_str(), &statusFile) != 0) return std::nullopt;
  if (const std::optional<std::string> path = paths::resolveExisting(runDir + "/message.out");
      path && ::stat(path->c_str(), &messages) == 0) {
    const timespec& s = statusFile.st_mtim;
    const timespec& m = messages.st_mtim;
    if (m.tv_sec > s.tv_sec || (m.tv_sec == s.tv_sec && m.tv_nsec > s.tv_nsec)) return std::nullopt;
  }
  return status;
}

std::vector<std::string> KernelLastLines(std::string_view log) {
  const std::string createdLine = CreatedLine();
  bool skipDate = false;
  // The non-empty lines, and whether a blank line came just before each.
  std::vector<std::string_view> lines;
  std::vector<bool> afterBlank;
  bool blank = false;
  for (std::string_view line : Lines(log)) {
    if (StartsWith(line, kPausePrompt)) break;
    line = Trim(line);
    if (line == createdLine) {
      // The run batch file's own lines before the kernel: its date line
      // follows.
      lines.clear();
      afterBlank.clear();
      blank = false;
      skipDate = true;
      continue;
    }
    if (skipDate && StartsWith(line, "Date: ")) {
      skipDate = false;
      continue;
    }
    skipDate = false;
    if (line.empty()) {
      blank = true;
    } else if (line != "Press <Enter>") {
      lines.push_back(line);
      afterBlank.push_back(blank);
      blank = false;
    }
  }
  const std::size_t window = lines.size() > kErrorWindow ? lines.size() - kErrorWindow : 0;
  // The data-file library's report of a file's syntax errors, whole: from
  // its heading (from the first line read, when the heading stands before
  // the part of the log that was read) to the end.
  for (std::size_t i = lines.size(); i-- > window;) {
    if (!StartsWith(lines[i], kErrorCount)) continue;
    std::size_t first = 0;
    for (std::size_t j = i; j-- > 0;)
      if (StartsWith(lines[j], kReportHeading)) {
        first = j;
        break;
      }
    std::vector<std::string> out;
    for (std::size_t k = first; k < lines.size(); ++k)
      if (!MarksAPlace(lines[k])) out.push_back(ShownLine(lines[k]));
    return out;
  }
  // Any other report of the kernel goes from the first line near the end
  // that speaks of an error to the end.  Some reports name what they were
  // reading in the lines before that line: a paragraph that a blank line
  // opens at most kLeadLines before it belongs to the report.  Without an
  // error, the last lines.
  std::size_t first = lines.size() > kQuotedLines ? lines.size() - kQuotedLines : 0;
  for (std::size_t i = window; i < lines.size(); ++i) {
    if (!SpeaksOfError(lines[i])) continue;
    first = i;
    for (std::size_t j = i; j + kLeadLines >= i; --j) {
      if (j < i && StartsWith(lines[j], kProgressLine)) break;
      if (afterBlank[j]) {
        first = j;
        break;
      }
      if (j == 0) break;
    }
    break;
  }
  std::vector<std::string> out;
  for (std::size_t i = first; i < lines.size(); ++i) out.push_back(ShownLine(lines[i]));
  return out;
}

std::string RunFailureText(const std::string& inputDir, const std::string& outputDir,
                           std::optional<int> status) {
  if (status && *status == 0) return {};
  std::string text;
  if (!status) {
    text = "KIRMEL did not finish the run.";
  } else if (*status == kNotExecutable || *status == kNotFound) {
    // The shell's own statuses: the kernel never ran, and wrote nothing.
    text = "KIRMEL could not be started (exit status " + IntToStr(*status) + ").";
  } else if (*status == kHangUp || *status == kInterrupt || *status == kKilled ||
             *status == kTerminated) {
    text = "KIRMEL did not finish the run." + kCR +
           "It was ended before it finished: its terminal was closed or the run was stopped "
           "from outside (exit status " + IntToStr(*status) + ").";
  } else if (*status > 128 && *status <= 128 + 64) {
    // A signal of its own making, such as an abort or a segmentation fault.
    text = "KIRMEL ended on signal " + IntToStr(*status - 128) + ".";
  } else {
    text = "KIRMEL stopped with exit status " + IntToStr(*status) + ".";
  }
  for (const std::string& more : {MessageFileText(outputDir), ConsoleLogText(inputDir)})
    if (!more.empty()) text += kCR + more;
  return text;
}

std::string MessageFileText(const std::string& outputDir) {
  // The kernel writes message.out when it starts; a kernel that never ran
  // or was stopped early may have left none, and one that found its disk
  // full an empty one.
  std::error_code ec;
  if (std::optional<std::string> messages = paths::resolveExisting(outputDir + "/message.out");
      messages && fs::file_size(*messages, ec) > 0 && !ec)
    return "See the messages in \"" + *messages + "\".";
  return {};
}

std::string ConsoleLogText(const std::string& inputDir) {
  const std::string log = inputDir + "/" + kRunLogName;
  std::string text;
  if (std::optional<std::string> tail = FileTail(log, kLogTail)) {
    const std::vector<std::string> lines = KernelLastLines(*tail);
    if (!lines.empty()) {
      text = "The last messages of KIRMEL on its console (\"" + log + "\"):";
      const std::size_t left = lines.size() > kMostQuoted ? lines.size() - kMostQuoted + 1 : 0;
      const std::size_t head = left > 0 ? kMostQuoted - 1 - kLastQuoted : lines.size();
      for (std::size_t i = 0; i < head; ++i) text += kCR + "  " + lines[i];
      if (left > 0) {
        text += kCR + "  ... " + IntToStr(static_cast<long long>(left)) + " more lines: see \"" +
                log + "\"";
        for (std::size_t i = lines.size() - kLastQuoted; i < lines.size(); ++i)
          text += kCR + "  " + lines[i];
      }
    }
  }
  return text;
}

}  // namespace kirmel::fe
