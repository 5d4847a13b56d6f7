#include "frontend/viewer/INPUT.h"

#include <charconv>

#include "frontend/model/KirExcpt.h"
#include "frontend/viewer/ReaderSupport.h"

namespace kirmel::fe {

namespace {

// A count from the echo, refused outside 0 .. max.
int ReadCount(detail::TFileScan& scan, std::string_view token, int max, const std::string& what) {
  const int n = scan.Integer(token);
  if (n < 0) scan.Fail("illegal number of " + what + ": " + std::to_string(n));
  if (n > max)
    scan.Fail(std::to_string(n) + " " + what + "; at most " + std::to_string(max) +
              " can be shown");
  return n;
}

// The headings the reader takes its values from, as the kernel writes them
// at the start of a line of the echo (what follows them on that line, their
// units, is left out).  Only a line that begins so is a heading: the paths
// the echo repeats stand on lines of their own ("Input from ...:" lines and
// the ten lines of the names file, passed over by their place), so no name
// of a folder or file can be taken for one.
constexpr std::string_view kNamesHeading = " Section 1: Filenames inputfiles";
constexpr int kNamesFileLines = 10;
constexpr std::string_view kIntervalHeading = " Section 2: Timestep for output (d):";
constexpr std::string_view kSubsystemsHeading =
    " Section 3: Selected sediment subsystems for output:";
constexpr std::string_view kWaterLayerHeading = " All input data from wlin:";
constexpr std::string_view kTimeHeading = " Section 2: Time parameters";
constexpr std::string_view kSpaceHeading = " Section 3: Space parameters";
constexpr std::string_view kNumberHeading = " Section 4: Number segments";
constexpr std::string_view kLengthsHeading = " Section 5: Lengths segments";
constexpr std::string_view kSedimentHeading = " All input data from wbin:";
constexpr std::string_view kLoadingsHeading = " All input from subroutine slin:";

// The heading as a message names it.
std::string Named(std::string_view heading) {
  return "the heading \"" + std::string(heading.substr(1)) + "\"";
}

// Passes over lines up to the next that begins with `heading`.
void FindHeading(detail::TFileScan& scan, std::string_view heading) {
  std::string_view line;
  while (scan.NextRawLine(line)) {
    // A last line without its line end is where the file was cut.
    if (!scan.LineTerminated())
      scan.FailAtEnd("the file ends inside this line (it has no line end)");
    if (line.substr(0, heading.size()) == heading) return;
  }
  scan.FailAtEnd(Named(heading) + " was not found");
}

// The next line, whole, as the current line: a line that lacks its line end
// was cut.
void NextWholeLine(detail::TFileScan& scan, const std::string& what) {
  std::string_view line;
  if (!scan.NextRawLine(line)) scan.FailAtEnd("the file ends " + what);
  if (!scan.LineTerminated()) scan.FailAtEnd("the file ends inside this line (it has no line end)");
}

// The first token of the line under `heading` (just found).
std::string_view ValueUnder(detail::TFileScan& scan, std::string_view heading) {
  NextWholeLine(scan, "under " + Named(heading));
  std::string_view token;
  if (!scan.NextOnLine(token)) scan.Fail("no value under " + Named(heading));
  return token;
}

// The next token of a list of values, which may run on over the following
// lines (empty ones included, as an empty list writes).
std::string_view ListValue(detail::TFileScan& scan, std::string_view heading) {
  std::string_view token;
  while (!scan.NextOnLine(token)) NextWholeLine(scan, "inside the values under " + Named(heading));
  return token;
}

// Mid-points of n consecutive lengths of the list under `heading`.
std::vector<double> MidPoints(detail::TFileScan& scan, int n, std::string_view heading) {
  std::vector<double> mids;
  mids.reserve(static_cast<std::size_t>(n));
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double length = scan.Real(ListValue(scan, heading));
    mids.push_back(sum + length / 2);
    sum += length;
  }
  return mids;
}

// A number as the kernel wrote it, in single precision: the shortest text
// that gives the kernel's value back, so read straight into a float.
float Single(detail::TFileScan& scan, std::string_view token) {
  const double value = scan.Real(token);  // refuses what is no number
  float single = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), single);
  if (error != std::errc() || end != token.data() + token.size())
    single = static_cast<float>(value);
  return single;
}

// Passes over the names file's ten paths by their place: whatever they hold
// is no heading.
void PassNamesFile(detail::TFileScan& scan) {
  FindHeading(scan, kNamesHeading);
  for (int i = 0; i < kNamesFileLines; ++i)
    NextWholeLine(scan, "inside the paths under " + Named(kNamesHeading));
}

}  // namespace

bool EchoReachesLoadings(const std::string& fileName) {
  TReadContext quiet;
  detail::TFileRules rules;
  rules.LongestLine = kLongestEchoLine;
  detail::TFileScan scan(quiet, fileName, rules);
  if (!scan.Open()) return false;
  try {
    PassNamesFile(scan);
    FindHeading(scan, kLoadingsHeading);
    return true;
  } catch (const detail::TReadFault&) {
    return false;
  }
}

bool TINPUT::ReadFile(const std::string& fileName, Parser& parser) {
  TReadContext context(parser);
  return ReadFile(fileName, context);
}

bool TINPUT::ReadFile(const std::string& fileName, TReadContext& context) {
  detail::TFileRules rules;
  rules.LongestLine = kLongestEchoLine;
  detail::TFileScan scan(context, fileName, rules);
  if (!scan.Open()) return false;
  TINPUT in;
  try {
    std::string_view token;
    std::string_view first;
    if (!scan.NextRawLine(first) || !scan.LineTerminated())
      scan.FailAtEnd("the file ends inside its first line");
    in.stamp_ = std::string(first);
    PassNamesFile(scan);

    FindHeading(scan, kIntervalHeading);
    token = ValueUnder(scan, kIntervalHeading);
    in.outputInterval_ = scan.Real(token);
    in.intervalDays_ = Single(scan, token);
    FindHeading(scan, kSubsystemsHeading);
    const int subsystems = ReadCount(scan, ValueUnder(scan, kSubsystemsHeading), MaxSubsystems,
                                     "sediment subsystems");
    // A node beyond the run's water body is kept: the kernel ignores it and
    // writes no files for it, and the windows leave it out.
    NextWholeLine(scan, "inside the values under " + Named(kSubsystemsHeading));
    for (int i = 0; i < subsystems; ++i) {
      const int node = scan.Integer(ListValue(scan, kSubsystemsHeading));
      if (node < 1 || node > 2 * MaxBufferSegments + MaxSegments)
        scan.Fail("no water-layer node " + std::to_string(node));
      in.subsystems_.push_back(node);
    }

    // The water layer's part.
    FindHeading(scan, kWaterLayerHeading);
    FindHeading(scan, kTimeHeading);
    token = ValueUnder(scan, kTimeHeading);
    in.timeStep_ = scan.Real(token);
    in.stepWl_ = Single(scan, token);
    token = scan.Next();
    in.simulationTime_ = scan.Real(token);
    in.totalDays_ = Single(scan, token);
    FindHeading(scan, kSpaceHeading);
    in.waterBodyLength_ = scan.Real(ValueUnder(scan, kSpaceHeading));

    // Water body, front buffer, end buffer; echoes without buffer counts
    // have none.
    FindHeading(scan, kNumberHeading);
    const int segments = ReadCount(scan, ValueUnder(scan, kNumberHeading), MaxSegments,
                                   "water-layer segments");
    if (scan.NextOnLine(token))
      in.frontBuffer_ = ReadCount(scan, token, MaxBufferSegments, "front-buffer segments");
    if (scan.NextOnLine(token))
      in.endBuffer_ = ReadCount(scan, token, MaxBufferSegments, "end-buffer segments");

    // The lengths: front buffer first, then the water body.
    FindHeading(scan, kLengthsHeading);
    NextWholeLine(scan, "under " + Named(kLengthsHeading));
    MidPoints(scan, in.frontBuffer_, kLengthsHeading);
    in.wlMidDistance_ = MidPoints(scan, segments, kLengthsHeading);

    // The sediment's part.
    FindHeading(scan, kSedimentHeading);
    FindHeading(scan, kTimeHeading);
    in.stepWb_ = Single(scan, ValueUnder(scan, kTimeHeading));
    FindHeading(scan, kNumberHeading);
    const int layers = ReadCount(scan, ValueUnder(scan, kNumberHeading), MaxSegments,
                                 "sediment segments");
    if (scan.NextOnLine(token))
      in.lowerBuffer_ = ReadCount(scan, token, MaxLowerBufferSegments, "lower-buffer segments");
    FindHeading(scan, kLengthsHeading);
    NextWholeLine(scan, "under " + Named(kLengthsHeading));
    in.sedimentMidDepth_ = MidPoints(scan, layers, kLengthsHeading);
    // The line of the lower buffer's thicknesses follows (empty without
    // one): a file that ends before it was cut.
    std::string_view line;
    if (!scan.NextRawLine(line)) scan.FailAtEnd("the file ends after the sediment segments' lengths");
  } catch (const detail::TReadFault& fault) {
    scan.Refuse(fault);
    return false;
  }
  scan.Close();
  *this = std::move(in);
  return true;
}

namespace {

template <class T>
T At(const std::vector<T>& v, int i) {
  if (i < 1 || i > static_cast<int>(v.size())) throw EIndexOutOfRange();
  return v[static_cast<std::size_t>(i - 1)];
}

}  // namespace

double TINPUT::SedimentMidDepth(int i) const { return At(sedimentMidDepth_, i); }
double TINPUT::WLMidDistance(int i) const { return At(wlMidDistance_, i); }
int TINPUT::Subsystems(int i) const { return At(subsystems_, i); }

int TINPUT::WLSegmentOfNode(int node) const {
  const int i = node - frontBuffer_;
  return i >= 1 && i <= NumberOfWLSegments() ? i : 0;
}

}  // namespace kirmel::fe
