#include "frontend/viewer/RunEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "frontend/editor/Run.h"
#include "frontend/model/Numbers.h"
#include "platform/Paths.h"
#include "platform/ReadOpen.h"

namespace kirmel::fe {

namespace {

const std::string kCR(1, '\r');
// The reason of a file that is not there, as an open that fails gives it.
const std::string kNotThere = ": No such file or directory";

// The files give times with three decimals.
constexpr double kTimeRounding = 0.0005;
// How much of a file's end is looked at for its last whole row: several of
// the longest rows.
constexpr std::size_t kTailBytes = 4096;

// The time (d) of the last output time the kernel writes for a run set up
// as `echo` says, worked out as the kernel does: it takes steps 0 .. nt of
// dt seconds, nt being the whole steps in the simulated time plus one (in
// single precision), shortens the output interval to whole steps (one at
// least) and writes at every such interval from step 0.  Nothing when the
// echo gives no times to work with.
std::optional<double> LastOutputDue(const TINPUT& echo) {
  const double set = echo.SimulationTime(), interval = echo.OutputInterval();
  const double step = echo.TimeStep();
  if (!std::isfinite(set) || !std::isfinite(interval) || !std::isfinite(step) || set <= 0 ||
      interval <= 0 || step < 1 || set > 1e6 || interval > 1e6 || step > 1e6)
    return std::nullopt;
  const float dt = static_cast<float>(step);
  const float ttot = static_cast<float>(set) * 86400.0f;
  float deltout = static_cast<float>(interval) * 86400.0f;
  deltout -= std::fmod(deltout, dt);
  if (deltout < dt) deltout = dt;
  const long long nt = static_cast<long long>(ttot / dt) + 1;
  const long long k = std::max(1LL, std::llround(deltout / dt));
  return static_cast<double>(nt / k * k) * step / 86400;
}

// Whether a file whose last output time is `last` reaches the run's last
// output time, within the rounding of the files' times and half a step.
bool ReachesEnd(const TINPUT& echo, std::optional<double> last) {
  const std::optional<double> due = LastOutputDue(echo);
  if (!due) return true;  // nothing to judge by
  return last && *last + kTimeRounding + echo.TimeStep() / 2 / 86400 >= *due;
}

// `text`, then CR and `more` when there is more.
std::string Then(std::string text, const std::string& more) {
  return more.empty() ? text : text + kCR + more;
}

// Whether `name` (in lower case) is a time-series file whose rows begin
// with the time and end with the step: wlsoco.out, wlmb.out, wbmball.out,
// dbdit.out, and wlmb###.out, wbmb###.out, wbsco###.out, db###.out.  The
// exposure files end with their table, whose rows are no output times.
bool IsTimeSeriesFile(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* whole : {"wlsoco.out", "wlmb.out", "wbmball.out", "dbdit.out"})
    if (name == whole) return true;
  for (const std::string prefix : {"wlmb", "wbmb", "wbsco", "db"}) {
    if (name.size() != prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    if (std::isdigit(static_cast<unsigned char>(rest[0])) &&
        std::isdigit(static_cast<unsigned char>(rest[1])) &&
        std::isdigit(static_cast<unsigned char>(rest[2])) && rest.substr(3) == ".out")
      return true;
  }
  return false;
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

// The time of the last whole row at the end of a time-series file: a line
// with its line end, of at least four values, the first a time with a
// decimal point, the last a step (digits, or asterisks when it did not
// fit).  Nothing when the file's end holds none (a cut or damaged end, a
// header alone, no file).
std::optional<double> LastRowTime(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string tail(kTailBytes, '\0');
  const off_t size = ::lseek(fd, 0, SEEK_END);
  const off_t from = size > static_cast<off_t>(kTailBytes) ? size - static_cast<off_t>(kTailBytes) : 0;
  const ssize_t n = size > 0 ? ::pread(fd, tail.data(), tail.size(), from) : 0;
  ::close(fd);
  if (n <= 0) return std::nullopt;
  tail.resize(static_cast<std::size_t>(n));
  // Whole lines only: up to the last line end, and after the first one
  // when the tail starts inside the file.
  std::size_t end = tail.find_last_of('\n');
  if (end == std::string::npos) return std::nullopt;
  std::size_t begin = 0;
  if (from > 0) begin = tail.find('\n') + 1;
  while (end > begin) {
    std::size_t start = tail.rfind('\n', end - 1);
    start = start == std::string::npos || start < begin ? begin : start + 1;
    std::string_view line(tail.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.size() >= 4) {
      const std::string_view step = tokens.back();
      const bool stepLike =
          step.find_first_not_of("0123456789") == std::string_view::npos ||
          step.find_first_not_of('*') == std::string_view::npos;
      double time = 0;
      if (stepLike && tokens[0].find('.') != std::string_view::npos &&
          ConvertReal(tokens[0], false, time) && time >= 0)
        return time;
    }
    if (!tokens.empty()) return std::nullopt;  // the last row is no row
    end = start > begin ? start - 1 : begin;
  }
  return std::nullopt;
}

// The file names of `paths`, joined by ", ".
std::string Names(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (!text.empty()) text += ", ";
    text += std::filesystem::path(path).filename().string();
  }
  return text;
}

bool IsExposureFile(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.size() == 9 && name.compare(0, 2, "ec") == 0 && name.compare(5, 4, ".out") == 0;
}

}  // namespace

TRunEnd::TRunEnd(std::string dir, const std::string& markerPath)
    : dir_(std::move(dir)),
      stillWritten_(RunStillWriting(markerPath, dir_)),
      status_(stillWritten_ ? std::nullopt : ReadLastRunStatus(dir_)) {}

std::string TRunEnd::StillWritingNotice() const {
  return "KIRMEL is still writing this run (\"" + dir_ + "\")." + kCR +
         "The graphs show the output times written so far.";
}

std::string TRunEnd::WhyText() const {
  if (!status_) return MessageFileText(dir_);
  return RunFailureText(dir_, dir_, status_);
}

bool TRunEnd::Holds(const std::string& name) const {
  return paths::resolveExisting(dir_ + "/" + name).has_value();
}

std::optional<double> TRunEnd::Reached() const {
  if (reachedFound_) return reached_;
  reachedFound_ = true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsTimeSeriesFile(it->path().filename().string()) || !it->is_regular_file(ec)) continue;
    if (const std::optional<double> time = LastRowTime(it->path().string()))
      if (!reached_ || *time > *reached_) reached_ = time;
  }
  return reached_;
}

bool TRunEnd::Finished(const TINPUT& echo, std::optional<double> reached) const {
  // A recorded status says how the kernel ended; without one, the files
  // tell by whether one of them reaches the last output time.
  if (status_) return *status_ == 0;
  const std::optional<double> files = Reached();
  if (files && (!reached || *files > *reached)) reached = files;
  return ReachesEnd(echo, reached);
}

bool TRunEnd::StoppedShort(const TINPUT& echo) const {
  return !stillWritten_ && !Finished(echo);
}

std::string TRunEnd::StoppedNotice(const TINPUT& echo, std::optional<double> reached,
                                   char decimalSeparator,
                                   const std::vector<std::string>& stoppedFiles) const {
  if (stillWritten_ || Finished(echo, reached)) return {};
  if (const std::optional<double> files = Reached(); files && (!reached || *files > *reached))
    reached = files;
  const double set = echo.SimulationTime();
  const std::string times =
      (reached ? "end at " + Format("%.2f d", {*reached}, decimalSeparator)
               : std::string("hold no output time")) +
      "; it was set to simulate " + Format("%.2f d", {set}, decimalSeparator) + ".";
  std::string notice = Then("The output files of this run (\"" + dir_ + "\") " + times, WhyText()) +
                       kCR + "The graphs show the output times written.";
  std::vector<std::string> exposure, cut;
  for (const std::string& file : stoppedFiles) (IsExposureFile(file) ? exposure : cut).push_back(file);
  if (!exposure.empty())
    notice += kCR + "The maximal exposure concentrations were not written (" + Names(exposure) +
              "): KIRMEL writes them when a run ends.";
  if (!cut.empty())
    notice += kCR + "KIRMEL stopped while it wrote " + Names(cut) +
              ": what stands before their cut ends is shown.";
  return notice;
}

std::string TRunEnd::EndsShortText(const std::string& name, std::optional<double> last,
                                   const TINPUT& echo, char decimalSeparator) const {
  if (stillWritten_ || !Finished(echo, last)) return {};
  const double set = echo.SimulationTime();
  if (ReachesEnd(echo, last)) return {};
  const std::optional<std::string> file = paths::resolveExisting(dir_ + "/" + name);
  if (!file) return {};
  // The file's last line: a rare case, worth reading the file once more.
  long lines = 0;
  bool open = false;  // the last line lacks its line end
  files::TReadStamp stamp;
  std::string reason;
  if (const int fd = files::OpenToRead(*file, stamp, reason, false); fd >= 0) {
    std::vector<char> buffer(64 * 1024);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      lines += std::count(buffer.data(), buffer.data() + n, '\n');
      open = buffer[static_cast<std::size_t>(n) - 1] != '\n';
    }
    ::close(fd);
  }
  const std::optional<double> files = Reached();
  const std::string finished =
      status_ == 0 ? std::string("the run ended normally")
                   : "the run's other output files reach " +
                         Format("%.2f d", {files.value_or(set)}, decimalSeparator);
  return ShownText(*file) + ", line " + std::to_string(lines + (open ? 1 : 0)) +
         ": the file ends " +
         (last ? "at " + Format("%.2f d", {*last}, decimalSeparator) : std::string("before its first output time")) +
         ", short of the " + Format("%.2f d", {set}, decimalSeparator) +
         " the run was set to simulate, though " + finished + ": the file is damaged";
}

bool TRunEnd::ReadEcho(TOutputCache& cache, TReadContext& context, TINPUT& echo) const {
  // Named as the kernel writes it.
  const std::string file = dir_ + "/input.out";
  const std::optional<std::string> found = paths::resolveExisting(file);
  if (!found) {
    std::string text = "Cannot open file \"" + file + "\"";
    if (stillWritten_) {
      // The notice of a run still being written says the rest.
    } else if (!Holds("wlsoco.out")) {
      // No echo and no results: nothing the echo's advice would mend.
      text = Then(text + kNotThere, NoResultsText());
    } else {
      text += ": the graphs need this echo of the input." + kCR +
              "KIRMEL writes it only when \"Echo of input\" is on (the scenario's Output page; "
              "op_input = 1 in OPOUT.INP).";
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
  if (cache.INPUT(file, reader, echo)) return true;
  if (refused.empty()) return false;
  // A kernel that stops on its input leaves the echo where it stopped, and
  // writes no output file.
  if (!stillWritten_ && status_ != 0 && !Holds("wlsoco.out"))
    refused = StoppedInInputText() + kCR + refused;
  context.Report(*found, refused);
  return false;
}

std::string TRunEnd::StoppedInInputText() const {
  return Then("KIRMEL stopped while reading the input of this run (\"" + dir_ + "\").", WhyText());
}

std::string TRunEnd::NoResultsText() const {
  if (stillWritten_)
    return "KIRMEL is still writing this run (\"" + dir_ + "\") and has written no results yet.";
  // A recorded failure with an echo: where the echo ends tells how far the
  // kernel got.  The loadings come last; after them the kernel makes its
  // initial calculations, which can stop it too, before any output.
  if (status_ && *status_ != 0) {
    if (const std::optional<std::string> echo = paths::resolveExisting(dir_ + "/input.out")) {
      if (!EchoReachesLoadings(*echo)) return StoppedInInputText();
      return Then("KIRMEL stopped before it wrote any results of this run (\"" + dir_ +
                      "\"): while reading the loadings of its input, or in the initial "
                      "calculations after it.",
                  WhyText());
    }
  }
  return Then("The run has no results.", WhyText());
}

void TRunEnd::ReportNoResults(TOutputCache&, TReadContext& context) const {
  if (stillWritten_ || Holds("wlsoco.out")) return;
  context.Report(dir_, NoResultsText());
}

bool TRunEnd::HasResultFile(const std::string& name, TReadContext& context) const {
  if (Holds(name)) return true;
  const std::string file = dir_ + "/" + name;
  context.Report(file, Then("Cannot open file \"" + file + "\"" + kNotThere, NoResultsText()));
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

std::optional<double> LastOutputTime(const TWLSOCOList& list) {
  const int t = list.NumberOfTimesteps();
  if (t == 0) return std::nullopt;
  return list.GetItem(list.RecordIndex(t, 1)).Time;
}

}  // namespace kirmel::fe
