/*
 * Computes what the chart model derives from its data: which points are drawn, the range each axis
 * shows, extremes for axes that start at 0, and tick labels written by a number pattern. The axis
 * setters switch an axis to manual mode end by end. AxisRange then reads those flags together with
 * the active series bound to the axis. ChartMaxY, ChartMinY and ChartMaxX fold every series,
 * hidden ones included, through one template. SetLeftAxisMax and SetBottomAxisMax combine a
 * maximum from them with the manual setters.
 */
#include "frontend/chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/model/Numbers.h"

namespace kirmel::fe {

bool TChartPoint::Drawn() const { return std::isfinite(X) && std::isfinite(Y); }

void TAxis::SetAutomatic() {
  Automatic = true;
  AutomaticMinimum = true;
  AutomaticMaximum = true;
}

void TAxis::SetManual(double min, double max) {
  Automatic = false;
  AutomaticMinimum = false;
  AutomaticMaximum = false;
  if (min >= Minimum) {
    Maximum = max;
    Minimum = min;
  } else {
    Minimum = min;
    Maximum = max;
  }
}

void TAxis::SetMinimum(double min) {
  Automatic = false;
  AutomaticMinimum = false;
  Minimum = min;
}

void TAxis::SetMaximum(double max) {
  Automatic = false;
  AutomaticMaximum = false;
  Maximum = max;
}

TAxis& TChart::Axis(TAxisSide side) {
  // The const overload holds the only switch, and this one casts its result back.
  return const_cast<TAxis&>(static_cast<const TChart&>(*this).Axis(side));
}

const TAxis& TChart::Axis(TAxisSide side) const {
  switch (side) {
    case TAxisSide::Left:
      return Left;
    case TAxisSide::Bottom:
      return Bottom;
    case TAxisSide::Top:
      return Top;
    case TAxisSide::Right:
      return Right;
  }
  // This is reached only by a value outside the four named sides.
  return Left;
}

std::pair<double, double> TChart::AxisRange(TAxisSide side) const {
  const TAxis& axis = Axis(side);
  const bool autoMin = axis.Automatic || axis.AutomaticMinimum;
  const bool autoMax = axis.Automatic || axis.AutomaticMaximum;
  double lo = axis.Minimum;
  double hi = axis.Maximum;
  if (!autoMin && !autoMax) return {lo, hi};

  const bool horizontal = side == TAxisSide::Bottom || side == TAxisSide::Top;
  double dataLo = std::numeric_limits<double>::infinity();
  double dataHi = -std::numeric_limits<double>::infinity();
  for (const TSeries& s : Series) {
    // Horizontal axes are judged by the series' horizontal axis and X values, vertical axes by the
    // vertical axis and Y values.
    if (!s.Active || (horizontal ? s.HorizontalAxis : s.VerticalAxis) != side) continue;
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
      if (!s.Points[i].Drawn()) continue;
      const double v = horizontal ? s.Points[i].X : s.Points[i].Y;
      // A bar whose height is not a number is not drawn; its point is.
      const double e = (!horizontal && s.Kind == TSeriesKind::ErrorBars && i < s.Errors.size() &&
                        std::isfinite(s.Errors[i]))
                           ? std::fabs(s.Errors[i])
                           : 0.0;
      // Error bars widen a vertical range: Y 5 with error -2 covers 3 .. 7.
      if (v - e < dataLo) dataLo = v - e;
      if (v + e > dataHi) dataHi = v + e;
    }
  }
  // The starting infinities survive only when no point counted.
  if (dataLo > dataHi) {  // no data
    dataLo = 0;
    dataHi = 1;
  }
  if (autoMin) lo = dataLo;
  if (autoMax) hi = dataHi;
  if (lo == hi) {
    // Widened by 1 each way, but an automatic end does not cross 0: values
    // that are all 0 give 0 .. 1, and values that are all positive (all
    // negative) never give an axis that shows negative (positive) values.
    const double value = lo;
    // Both ends automatic at 3 give 2 .. 4. At 0.5 they give 0 .. 1.5, and at -0.5 they give -1.5
    // .. 0. At 0 with only the minimum automatic, the result is -1 .. 0.
    if (autoMin) lo = value > 0 || (value == 0 && autoMax) ? std::max(0.0, value - 1) : value - 1;
    if (autoMax) hi = value < 0 ? std::min(0.0, value + 1) : value + 1;
  }
  return {lo, hi};
}

namespace {

// Folds one coordinate of every point into a running extreme that starts at 0.
template <class Better>
double Extreme(const TChart& chart, double TChartPoint::*coord, Better better) {
  // Starting at 0 keeps a maximum at least 0 and a minimum at most 0.
  double result = 0;
  for (const TSeries& s : chart.Series)
    for (const TChartPoint& p : s.Points)
      if (p.Drawn() && better(p.*coord, result)) result = p.*coord;
  return result;
}

}  // namespace

double ChartMaxY(const TChart& chart) {
  return Extreme(chart, &TChartPoint::Y, [](double v, double r) { return v > r; });
}

double ChartMinY(const TChart& chart) {
  return Extreme(chart, &TChartPoint::Y, [](double v, double r) { return v < r; });
}

double ChartMaxX(const TChart& chart) {
  return Extreme(chart, &TChartPoint::X, [](double v, double r) { return v > r; });
}

std::string FormatAxisLabel(std::string_view pattern, double value, char decimalSeparator) {
  // The number part runs from the first to the last pattern character. Everything around it is
  // copied as it stands.
  const std::size_t first = pattern.find_first_of("#0,.");
  if (first == std::string_view::npos) return std::string(pattern);
  const std::size_t last = pattern.find_last_of("#0,.");
  const std::string_view number = pattern.substr(first, last - first + 1);

  const std::size_t point = number.find('.');
  const std::string_view integerPart = number.substr(0, point);
  const std::string_view fractionPart =
      point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  const bool grouped = integerPart.find(',') != std::string_view::npos;
  int minInteger = 0, minDecimals = 0, maxDecimals = 0;
  for (char c : integerPart)
    if (c == '0') ++minInteger;
  for (char c : fractionPart) {
    if (c == '0') ++minDecimals;
    if (c == '0' || c == '#') ++maxDecimals;
  }

  // Trace of "    #,##0.###", 1234.5678 and ',': grouping on, 1 integer digit fixed, 0 to 3
  // decimals, "1234.568". The result is "    1.234,568".
  std::string text = FormatFixed(value, maxDecimals, '.');  // no minus sign for a rounded 0
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  std::string digits = text.substr(0, text.find('.'));
  std::string decimals = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
  while (static_cast<int>(decimals.size()) > minDecimals && decimals.back() == '0') decimals.pop_back();
  if (digits == "0" && minInteger == 0 && !decimals.empty()) digits.clear();  // "#.##": ".5"
  while (static_cast<int>(digits.size()) < minInteger) digits.insert(0, 1, '0');
  if (grouped) {
    const char separator = decimalSeparator == ',' ? '.' : ',';
    // Inserting from the right leaves the positions to the left unchanged: "1234567" gives
    // "1234,567", then "1,234,567".
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
      digits.insert(static_cast<std::size_t>(i), 1, separator);
  }
  std::string result(pattern.substr(0, first));
  if (negative) result += '-';
  result += digits;
  if (!decimals.empty()) result += decimalSeparator + decimals;
  result += pattern.substr(last + 1);
  return result;
}

namespace {

// 1.1 x value, or 1 where that is not above 0 (nothing but zeros drawn).
double AboveZero(double value) {
  // A value of 10 gives 11; a value of 0 or below gives 1.
  const double max = 1.1 * value;
  return max > 0 ? max : 1;
}

}  // namespace

void SetLeftAxisMax(TChart& chart, double value) {
  // Both setters switch the axis to manual, fixing 0 .. AboveZero(value).
  chart.Left.SetMinimum(0);
  chart.Left.SetMaximum(AboveZero(value));
}

void SetBottomAxisMax(TChart& chart, double value) {
  chart.Bottom.SetMinimum(0);
  chart.Bottom.SetMaximum(AboveZero(value));
}

}  // namespace kirmel::fe
