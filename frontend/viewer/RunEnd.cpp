#include "frontend/viewer/RunEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "frontend/editor/Run.h"
#include "frontend/editor/RunShared.h"
#include "frontend/model/Numbers.h"
#include "platform/OutputSchedule.h"
#include "platform/Paths.h"
#include "platform/SteadyRead.h"

namespace kirmel::fe {

namespace {

const std::string kCR(1, '\r');
// The reason of a file that is not there, as an open that fails gives it.
const std::string kNotThere = ": No such file or directory";
// What the kernel writes before the run's start in message.out and the echo.
constexpr std::string_view kStampWord = "KIRMEL simulation:";

// The files give times with three decimals.
constexpr double kTimeRounding = 0.0005;
// How much of a file's end is looked at for its last whole row: several of
// the longest rows; an exposure file's table of maxima is shorter.
constexpr std::size_t kTailBytes = 4096;
// The most files a notice names one by one.
constexpr std::size_t kNamedFiles = 4;

// `text`, then CR and `more` when there is more.
std::string Then(std::string text, const std::string& more) {
  return more.empty() ? text : text + kCR + more;
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The blank-separated tokens of a line.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return tokens;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    tokens.push_back(line.substr(at, end - at));
    at = end;
  }
}

// At most the last `bytes` bytes of a file, from a line start, opened
// without waiting; nothing when it cannot be read.
std::optional<std::string> Tail(const std::string& path, std::size_t bytes) {
  return runs::FileTail(path, bytes);
}

// The last whole row at the end of a time-series file: a line with its
// line end, of at least four values, the first a time with a decimal point,
// the last a step (digits, or asterisks when it did not fit).  Nothing when
// the file's end holds none: a cut or damaged last line, a header alone.
struct TRow {
  double Time = 0;
  int Step = TFileEnd::kNoStep;
  int Segment = -1;                 // the second value, when it is a whole number
  std::optional<double> Distance;   // the third, when it is a number
};
std::optional<TRow> LastRow(const std::string& tail) {
  std::size_t end = tail.find_last_of('\n');
  if (end == std::string::npos) return std::nullopt;
  // Text after the last line end is a line the file was cut inside.
  if (tail.find_first_not_of(" \r", end + 1) != std::string::npos) return std::nullopt;
  while (end > 0) {
    std::size_t start = tail.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string_view line(tail.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> tokens = Tokens(line);
    if (!tokens.empty()) {
      if (tokens.size() < 4) return std::nullopt;  // the last line is no row
      const std::string_view step = tokens.back();
      TRow row;
      if (step.find_first_not_of('*') == std::string_view::npos) {
        row.Step = kStepDidNotFit;
      } else if (!ConvertInteger(step, row.Step) || row.Step < 0) {
        return std::nullopt;
      }
      if (tokens[0].find('.') == std::string_view::npos || !ConvertReal(tokens[0], false, row.Time) ||
          row.Time < 0)
        return std::nullopt;
      if (!ConvertInteger(tokens[1], row.Segment)) row.Segment = -1;
      double distance = 0;
      if (ConvertReal(tokens[2], false, distance)) row.Distance = distance;
      return row;
    }
    if (start == 0) break;
    end = start - 1;
  }
  return std::nullopt;
}

// Whether the end of an exposure file is its table of maxima: the row of
// the 28-day window, whole, last.
bool EndsWithTable(const std::string& tail) {
  std::size_t end = tail.find_last_of('\n');
  if (end == std::string::npos || tail.find_first_not_of(" \r", end + 1) != std::string::npos)
    return false;
  while (end > 0) {
    std::size_t start = tail.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::vector<std::string_view> tokens =
        Tokens(std::string_view(tail.data() + start, end - start));
    if (!tokens.empty()) return tokens.size() == 3 && tokens[0] == "28";
    if (start == 0) break;
    end = start - 1;
  }
  return false;
}

// The six numbers of a run's start line: day, month, year, hour, minute,
// second; returned as year, month, day, hour, minute, second.
std::optional<std::array<int, 6>> StartOf(const std::string& line) {
  const std::size_t at = line.find(kStampWord);
  if (at == std::string::npos) return std::nullopt;
  std::string rest = line.substr(at + kStampWord.size());
  for (char& c : rest)
    if (c == '-' || c == ':') c = ' ';
  std::istringstream in(rest);
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
  if (!(in >> d >> mo >> y >> h >> mi >> s)) return std::nullopt;
  return std::array<int, 6>{y, mo, d, h, mi, s};
}

// The first line of a file, without its line end; "" when there is none.
std::string FirstLine(const std::string& path) {
  std::string reason;
  std::optional<std::string> head = files::ReadHead(path, 256, reason);
  if (!head) return {};
  std::string line = std::move(*head);
  const std::size_t eol = line.find_first_of("\r\n");
  if (eol == std::string::npos) return {};  // no whole line yet
  line.resize(eol);
  return line;
}

std::string Days(double days, char separator) { return Format("%.2f d", {days}, separator); }

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The local date and time of `t` to the second, as the kernel writes a
// run's start: year, month, day, hour, minute, second.
std::optional<std::array<int, 6>> LocalSecond(const timespec& t) {
  std::tm tm{};
  const time_t seconds = t.tv_sec;
  if (!::localtime_r(&seconds, &tm)) return std::nullopt;
  return std::array<int, 6>{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                            tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

// The file names of `paths`, joined by ", ".
std::string Names(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (!text.empty()) text += ", ";
    text += ShownText(NameOf(path));
  }
  return text;
}

}  // namespace

TRunEnd::TRunEnd(std::string dir, const std::string& markerPath)
    : dir_(std::move(dir)),
      stillWritten_(RunStillWriting(markerPath, dir_) || KernelRunsIn(dir_)),
      status_(stillWritten_ ? std::nullopt : ReadLastRunStatus(dir_)) {
  if (const std::optional<std::string> messages = paths::resolveExisting(dir_ + "/message.out")) {
    stamp_ = FirstLine(*messages);
    start_ = StartOf(stamp_);
    if (!start_) stamp_.clear();
  }
}

std::string TRunEnd::StillWritingNotice() const {
  return "KIRMEL is still writing this run (\"" + ShownText(dir_) + "\")." + kCR +
         "The graphs show the output times written so far.";
}

std::string TRunEnd::WhyText() const {
  if (!status_) return MessageFileText(dir_);
  return RunFailureText(dir_, dir_, status_);
}

bool TRunEnd::Holds(const std::string& name) const {
  return paths::resolveExisting(dir_ + "/" + name).has_value();
}

// ---- this run's files ----

bool TRunEnd::BeforeStart(const timespec& modified) const {
  if (!start_) return false;
  const std::optional<std::array<int, 6>> written = LocalSecond(modified);
  if (!written) return false;
  if (*written != *start_) return *written < *start_;
  // Within the second the run started: this run's echo was written before
  // any of its time-series files, and after every file of a run before; so
  // were its input files changed within that second, if they were.
  if (echoWritten_ && Before(modified, *echoWritten_)) return true;
  const std::optional<timespec> input = InputChangedInStart();
  return input && Before(modified, *input);
}

std::optional<timespec> TRunEnd::InputChangedInStart() const {
  if (!inputLooked_) {
    inputLooked_ = true;
    for (const std::string& path : InputFiles()) {
      struct stat st;
      if (::stat(path.c_str(), &st) != 0 || LocalSecond(st.st_mtim) != start_) continue;
      if (!inputChanged_ || Before(*inputChanged_, st.st_mtim)) inputChanged_ = st.st_mtim;
    }
  }
  return inputChanged_;
}

TRunEnd::TWriter TRunEnd::WriterOf(const std::string& path) {
  // The kernel's writers keep to the same rules (schedule::WriterOf).
  TWriter w;
  w.File = schedule::FileOfName(NameOf(path));
  if (w.File) w.Rule = schedule::WriterOf(*w.File);
  return w;
}

std::optional<TRunEnd::TTimes> TRunEnd::TimesOf(const TINPUT& e) {
  if (!(e.StepWl() >= 1.0f) || !(e.TotalDays() > 0.0f) || !(e.IntervalDays() > 0.0f) ||
      !std::isfinite(e.StepWl()) || !std::isfinite(e.TotalDays()) ||
      !std::isfinite(e.IntervalDays()) || e.TotalDays() * 86400.0f / e.StepWl() > 1e9f)
    return std::nullopt;
  // As the kernel holds them: the times in seconds, the interval cut to
  // whole steps of the water layer, the last step.
  TTimes t;
  t.Wl = e.StepWl();
  t.Wb = e.StepWb() >= 1.0f && std::isfinite(e.StepWb()) ? e.StepWb() : t.Wl;
  t.Out = schedule::CutInterval(e.IntervalDays() * 86400.0f, t.Wl).Seconds;
  t.LastStep = schedule::LastStep(e.TotalDays() * 86400.0f, t.Wl);
  return t;
}

std::optional<int> TRunEnd::LastStepOf(const TINPUT& echo, const TWriter& writer) {
  const std::optional<TTimes> t = TimesOf(echo);
  if (!t || !writer.Known()) return std::nullopt;
  return schedule::LastWrittenStep(t->LastStep, writer.Rule.SedimentStep ? t->Wb : t->Wl, t->Out,
                                   writer.Rule.Close);
}

std::optional<int> TRunEnd::LastStepOf(const TWriter& writer) const {
  if (!echo_) return std::nullopt;
  return LastStepOf(*echo_, writer);
}

double TRunEnd::DaysOf(const TWriter& writer, int step) const {
  const float dt = writer.Rule.PrintsSedimentStep && echo_->StepWb() >= 1.0f ? echo_->StepWb() : echo_->StepWl();
  return schedule::StepDays(step, dt);
}

int TRunEnd::WaterLayerNodes(const TINPUT& echo) {
  return echo.NumberOfFrontBufferSegments() + echo.NumberOfWLSegments() +
         echo.NumberOfEndBufferSegments();
}

void TRunEnd::LookAtFolder() const {
  if (looked_) return;
  looked_ = true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    const TWriter writer = WriterOf(path);
    std::error_code fileEc;
    if (!writer.Known() || !it->is_regular_file(fileEc)) continue;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || BeforeStart(st.st_mtim)) continue;
    const std::optional<std::string> tail = Tail(path, kTailBytes);
    if (!tail) continue;
    const std::optional<int> last = LastStepOf(writer);
    if (writer.Exposure()) {
      // The table of maxima is written at the run's end only.
      if (EndsWithTable(*tail)) folderReachesEnd_ = true;
      continue;
    }
    const std::optional<TRow> row = LastRow(*tail);
    if (!row) continue;
    if (last && row->Step > *last) continue;  // an earlier run's rows
    if (row->Step >= 0 && (!folderStep_ || row->Step > *folderStep_)) folderStep_ = row->Step;
    if (!folderTime_ || row->Time > *folderTime_) folderTime_ = row->Time;
    if (last && (row->Step >= 0 ? row->Step == *last
                                : row->Time + kTimeRounding >= DaysOf(writer, *last)))
      folderReachesEnd_ = true;
  }
}

TRunEnd::TState TRunEnd::State() const {
  if (StillWritten()) return TState::Written;
  if (status_) return *status_ == 0 ? TState::Finished : TState::Stopped;
  LookAtFolder();
  if (folderReachesEnd_) return TState::Finished;
  // Without the echo's times, a run whose files all end together is taken
  // as finished (nothing tells otherwise); a file named as damaged inside
  // tells nothing of the run's end.
  if (!echo_) return shortSeen_ ? TState::Stopped : TState::Finished;
  return TState::Stopped;
}

bool TRunEnd::Stopped() const { return State() == TState::Stopped; }

// ---- judging the files ----

bool TRunEnd::Admit(const std::string& path, const timespec& modified, TReadContext& context) {
  if (!BeforeStart(modified)) return true;
  std::tm tm{};
  const time_t seconds = modified.tv_sec;
  ::localtime_r(&seconds, &tm);
  char written[32];
  std::strftime(written, sizeof written, "%d-%m-%Y %H:%M:%S", &tm);
  std::string text = std::string("\"") + ShownText(path);
  text += "\": the file is from an earlier run in this folder: it was last written ";
  text += written;
  text += ", before this run started (\"";
  text += ShownText(stamp_.substr(stamp_.find(kStampWord)));
  text += "\" in message.out); it is not shown.";
  context.Report(path, text);
  return false;
}

bool TRunEnd::Judge(const std::string& path, const TFileEnd& end, bool grew,
                    TReadContext& context) {
  if (grew) grew_ = true;
  TJudged j;
  j.Path = path;
  j.Writer = WriterOf(path);
  j.End = end;
  j.EndFault = context.TakeEndFault(path);
  if (!j.Writer.Known()) return true;
  // A reader that stopped at damage inside the file has named it; where the
  // file ends is told by its last row.
  j.Damaged = j.EndFault.empty() && context.Named(path);
  if (j.Damaged && !j.Writer.Exposure())
    if (const std::optional<std::string> tail = Tail(path, kTailBytes))
      if (const std::optional<TRow> row = LastRow(*tail)) {
        j.End.Time = row->Time;
        j.End.Step = row->Step;
        j.End.Rows = 0;
      }
  const char separator = context.DecimalSeparator();
  if (const std::optional<int> last = LastStepOf(j.Writer); last && !j.Writer.Exposure()) {
    // Rows past the run's last output step, or blocks of another layout,
    // are an earlier run's.
    std::string why;
    const TFileEnd& seen = j.End;
    if (seen.Time && (seen.Step >= 0 ? seen.Step > *last
                                     : *seen.Time > DaysOf(j.Writer, *last) + kTimeRounding))
      why = "it holds output times up to " + Days(*seen.Time, separator) +
            ", past this run's last output time (" + Days(DaysOf(j.Writer, *last), separator) + ")";
    int rows = 0;
    if (j.Writer.File == schedule::TFile::Wlsoco)
      rows = WaterLayerNodes(*echo_);
    else if (j.Writer.File == schedule::TFile::Wbsco)
      rows = echo_->NumberOfSedimentSegments() + echo_->NumberOfLowerBufferSegments() + 1;
    if (!why.empty()) {
      context.Report(path, std::string("\"") + ShownText(path) +
                               "\": the file is from an earlier run in this folder: " + why +
                               "; it is not shown.");
      return false;
    }
    // Every run rewrites its concentration files from their start, in the
    // layout of its echo: a single block of fewer rows is one cut inside,
    // blocks of another size are damage.
    if (rows > 0 && seen.Rows > 0 && seen.Rows != rows) {
      if (seen.Rows < rows && seen.Blocks == 1) {
        j.End.Time.reset();
        j.End.Step = TFileEnd::kNoStep;
      } else {
        context.Report(path, ShownText(path) + ": its time blocks have " +
                                 std::to_string(seen.Rows) + " rows where this run writes " +
                                 std::to_string(rows) + ": the file is damaged");
      }
    }
    j.Short = !j.End.Time || (j.End.Step >= 0 ? j.End.Step < *last
                                              : *j.End.Time + kTimeRounding <
                                                    DaysOf(j.Writer, *last));
  } else if (j.Writer.Exposure()) {
    j.Short = !end.Table;
  } else {
    // Without the echo's times: against the latest step the run's files reach.
    LookAtFolder();
    const TFileEnd& seen = j.End;
    j.Short = !seen.Time || (seen.Step >= 0 && folderStep_ && seen.Step < *folderStep_) ||
              (seen.Step < 0 && folderTime_ && *seen.Time + kTimeRounding < *folderTime_);
  }
  if (j.Short && !j.Damaged) shortSeen_ = true;
  judged_.push_back(std::move(j));
  return true;
}

int TRunEnd::BlockRows(const std::string& path) const {
  if (!echo_ || schedule::FileOfName(NameOf(path)) != schedule::TFile::Wlsoco) return 0;
  return WaterLayerNodes(*echo_);
}

std::string TRunEnd::Verdict(TReadContext& context) {
  const TState state = State();
  // Each file once: a view may read one file for several of its lists.
  std::vector<TJudged> judged;
  for (TJudged& j : judged_)
    if (std::none_of(judged.begin(), judged.end(),
                     [&](const TJudged& x) { return x.Path == j.Path; }))
      judged.push_back(std::move(j));
  judged_.clear();
  const char separator = context.DecimalSeparator();
  // The latest time the view's files reach, and those that end earlier.
  std::optional<double> reached;
  for (const TJudged& j : judged)
    if (j.End.Time && !j.Writer.Exposure() && (!reached || *j.End.Time > *reached)) reached = j.End.Time;
  std::vector<std::string> exposure, cut, earlier;
  for (const TJudged& j : judged) {
    if (!j.Short && j.EndFault.empty()) continue;
    if (state == TState::Written) continue;
    if (state == TState::Stopped || !j.Short) {
      if (state == TState::Stopped && j.Short) {
        if (j.Writer.Exposure())
          exposure.push_back(j.Path);
        else if (!j.EndFault.empty())
          cut.push_back(j.Path);
        else if (!j.End.Time || (reached && *j.End.Time < *reached))
          earlier.push_back(j.Path);
        continue;
      }
      // Reaches its end, yet something stands cut after it: damaged.
      context.Report(j.Path, j.EndFault);
      continue;
    }
    // Finished, and the file ends short: damaged.
    if (!j.EndFault.empty()) {
      context.Report(j.Path, j.EndFault);
      continue;
    }
    std::string where;
    if (echo_) {
      const std::optional<int> last = LastStepOf(j.Writer);
      where = j.Writer.Exposure()
                  ? std::string("without the table of maximal exposure concentrations")
                  : (j.End.Time ? "at " + Days(*j.End.Time, separator) : std::string("before its first output time")) +
                        ", before this run's last output time (" +
                        Days(DaysOf(j.Writer, last.value_or(0)), separator) + ")";
    } else {
      where = (j.End.Time ? "at " + Days(*j.End.Time, separator) : std::string("before its first output time")) +
              (folderTime_ ? ", before the run's other output files (" + Days(*folderTime_, separator) + ")"
                           : std::string());
    }
    const std::string finished = status_ == 0 ? std::string("the run ended normally")
                                              : std::string("the run's other output files reach its end");
    context.Report(j.Path, ShownText(j.Path) + ", line " + std::to_string(std::max(1L, j.End.Lines)) +
                               ": the file ends " + where + ", though " + finished +
                               ": the file is damaged");
  }
  if (noticeGiven_) return {};
  std::string notice;
  if (state == TState::Written) {
    notice = StillWritingNotice();
  } else if (state == TState::Stopped && !judged.empty()) {
    // Said over files of the run that a view shows.
    std::string times = reached ? "end at " + Days(*reached, separator) : std::string("hold no output time");
    if (!earlier.empty()) {
      times += " (";
      for (std::size_t k = 0; k < earlier.size() && k < kNamedFiles; ++k) {
        const TJudged& j = *std::find_if(judged.begin(), judged.end(),
                                         [&](const TJudged& x) { return x.Path == earlier[k]; });
        if (k > 0) times += ", ";
        times += ShownText(NameOf(j.Path)) + " " +
                 (j.End.Time ? "at " + Days(*j.End.Time, separator) : std::string("before its first"));
      }
      if (earlier.size() > kNamedFiles) times += ", ...";
      times += ")";
    }
    if (echo_) times += "; it was set to simulate " + Days(echo_->SimulationTime(), separator);
    notice = Then("The output files of this run (\"" + ShownText(dir_) + "\") " + times + ".",
                  WhyText()) +
             kCR + "The graphs show the output times written.";
    if (!exposure.empty())
      notice += kCR + "The maximal exposure concentrations were not written (" + Names(exposure) +
                "): KIRMEL writes them when a run ends.";
    if (!cut.empty())
      notice += kCR + "KIRMEL stopped while it wrote " + Names(cut) +
                ": what stands before their cut ends is shown.";
  }
  noticeGiven_ = !notice.empty();
  return notice;
}

// ---- the echo ----

bool TRunEnd::ReadEcho(TOutputCache& cache, TReadContext& context, TINPUT& echo) {
  // Named as the kernel writes it.
  const std::string file = dir_ + "/input.out";
  const std::optional<std::string> found = paths::resolveExisting(file);
  const std::string advice =
      "KIRMEL writes it only when \"Echo of input\" is on (the scenario's Output page; "
      "op_input = 1 in OPOUT.INP).";
  // A kernel still reading its input, or before its first results: what
  // there is of the echo is of no use yet.
  if (StillWritten() && !Holds("wlsoco.out")) {
    context.Report(dir_, NoResultsText());
    return false;
  }
  if (!found) {
    std::string text = "Cannot open file \"" + ShownText(file) + "\"";
    // (A run still written has its results begun: the kernel closed its
    // echo before them, or wrote none.)
    if (!Holds("wlsoco.out")) {
      // No echo and no results: nothing the echo's advice would mend.
      text = Then(text + kNotThere, NoResultsText());
    } else {
      text += ": the graphs need this echo of the input." + kCR + advice;
      if (status_ && *status_ != 0) text = Then(text, WhyText());
    }
    context.Report(file, text);
    return false;
  }
  // The reader's message is held back, to follow what is known of the
  // run's end.
  std::string refused;
  TReadContext reader([&refused](const std::string& message) { refused = message; },
                      context.DecimalSeparator(),
                      [&context](const std::string& name, std::uint64_t done, std::uint64_t size) {
                        return context.Progress(name, done, size);
                      });
  if (cache.INPUT(file, reader, echo)) {
    struct stat st {};
    const bool stated = ::stat(found->c_str(), &st) == 0;
    if (!start_ || (echo.Stamp() == stamp_ && (!stated || !EarlierEcho(echo, st.st_mtim)))) {
      echo_ = echo;
      if (stated) echoWritten_ = st.st_mtim;
      return true;
    }
    std::string text = std::string("\"") + ShownText(*found) +
                       "\": this echo of the input is from an earlier run in this folder (it "
                       "begins \"" + ShownText(echo.Stamp()) + "\", this run's message.out \"" +
                       ShownText(stamp_) + "\"): the graphs need this run's echo." + kCR + advice;
    if (status_ && *status_ != 0) text = Then(text, WhyText());
    context.Report(*found, text);
    return false;
  }
  if (refused.empty()) return false;
  // A kernel that stops on its input leaves the echo where it stopped, and
  // writes no output file.
  if (!StillWritten() && status_ != 0 && !Holds("wlsoco.out"))
    refused = StoppedInInputText() + kCR + refused;
  context.Report(*found, refused);
  return false;
}

bool TRunEnd::EarlierEcho(const TINPUT& echo, const timespec& written) const {
  // An echo of a run that started and ended within the second this one
  // started in begins with this run's first line.  Then the echo must be
  // newer than the input files this run read (the names file names them):
  // a run reads them when it starts and writes its echo from them, while
  // the run before could only be run again with its echo switched off after
  // its input was changed.  And the water layer's concentration file, which
  // every run writes from its first step, must fit the echo: its last row
  // an output step of the echo's times, not past them, of a node the echo
  // has, at the distance and time the echo gives it.
  if (!start_ || LocalSecond(written) != start_) return false;
  // (Input files changed later than that second are a change after the
  // run, which tells nothing.)
  if (const std::optional<timespec> input = InputChangedInStart(); input && Before(written, *input))
    return true;
  const std::optional<std::string> wlsoco = paths::resolveExisting(dir_ + "/wlsoco.out");
  struct stat st;
  if (!wlsoco || ::stat(wlsoco->c_str(), &st) != 0 || !Before(written, st.st_mtim)) return false;
  const std::optional<std::string> tail = Tail(*wlsoco, kTailBytes);
  const std::optional<TRow> row = tail ? LastRow(*tail) : std::nullopt;
  if (!row || row->Step < 0 || row->Segment < 1) return false;
  const std::optional<TTimes> times = TimesOf(echo);
  const std::optional<int> last = LastStepOf(echo, WriterOf(*wlsoco));
  if (!times || !last) return false;
  if (row->Step > *last || !schedule::IsOutputStep(row->Step, times->Wl, times->Out) ||
      row->Segment > WaterLayerNodes(echo) ||
      std::fabs(row->Time - schedule::StepDays(row->Step, times->Wl)) > 2 * kTimeRounding)
    return true;
  // The distance of a node of the water body from its start, which the
  // kernel sums in single precision.
  const int segment = echo.WLSegmentOfNode(row->Segment);
  if (segment <= 0 || !row->Distance) return false;
  const double mid = echo.WLMidDistance(segment);
  return std::fabs(*row->Distance - mid) > 0.01 + 1e-4 * std::fabs(mid);
}

std::vector<std::string> TRunEnd::InputFiles() const {
  // The names file: the ten paths in single quotes, a path too long for a
  // line in pieces joined by "//".
  std::vector<std::string> paths;
  const std::optional<std::string> names = paths::resolveExisting(dir_ + "/FILES.INP");
  if (!names) return paths;
  std::string reason;
  const std::optional<std::string> read = files::ReadHead(*names, 64 * 1024, reason);
  if (!read) return paths;
  const std::string& text = *read;
  std::string path;
  bool joined = false;  // the path goes on in the next quoted piece
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('\'', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) break;
    const std::size_t eol = text.find_first_of("\r\n", close);
    const std::string_view after(text.data() + close + 1,
                                 (eol == std::string::npos ? text.size() : eol) - close - 1);
    if (!joined) path.clear();
    path.append(text, open + 1, close - open - 1);
    joined = after.find("//") != std::string_view::npos;
    if (!joined) paths.push_back(path);
    at = close + 1;
  }
  return paths;
}

void TRunEnd::TakeEcho(TOutputCache& cache, const TReadContext& context) {
  TINPUT echo;
  TReadContext quiet({}, context.DecimalSeparator(),
                     [&context](const std::string& name, std::uint64_t done, std::uint64_t size) {
                       return context.Progress(name, done, size);
                     });
  ReadEcho(cache, quiet, echo);
}

std::string TRunEnd::StoppedInInputText() const {
  return Then("KIRMEL stopped while reading the input of this run (\"" + ShownText(dir_) + "\").",
              WhyText());
}

std::string TRunEnd::NoResultsText() const {
  if (StillWritten())
    return "KIRMEL is still writing this run (\"" + ShownText(dir_) +
           "\") and has written no results yet.";
  // A recorded failure with an echo: where the echo ends tells how far the
  // kernel got.  The loadings come last; after them the kernel makes its
  // initial calculations, which can stop it too, before any output.
  if (status_ && *status_ != 0) {
    if (const std::optional<std::string> echo = paths::resolveExisting(dir_ + "/input.out")) {
      if (!EchoReachesLoadings(*echo)) return StoppedInInputText();
      return Then("KIRMEL stopped before it wrote any results of this run (\"" + ShownText(dir_) +
                      "\"): while reading the loadings of its input, or in the initial "
                      "calculations after it.",
                  WhyText());
    }
  }
  return Then("The run has no results.", WhyText());
}

void TRunEnd::ReportNoResults(TReadContext& context) const {
  if (Holds("wlsoco.out")) return;
  context.Report(dir_, NoResultsText());
}

bool TRunEnd::HasResultFile(const std::string& name, TReadContext& context) const {
  if (Holds(name)) return true;
  const std::string file = dir_ + "/" + name;
  context.Report(file, Then("Cannot open file \"" + ShownText(file) + "\"" + kNotThere, NoResultsText()));
  return false;
}

void SayWithNotice(const std::string& notice, const std::string& text,
                   const TMessageSink& error, const TMessageSink& information) {
  // Bytes that are not text, from names on disk or the files, shown escaped.
  if (!text.empty())
    error(ShownMessage(notice.empty() ? text : notice + kCR + text));
  else if (!notice.empty() && information)
    information(ShownMessage(notice));
}

}  // namespace kirmel::fe
