// The tick labels a drawn axis writes, judged by where they stand along it
// in the font they are drawn in.
#pragma once

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <qcustomplot.h>
#include <string>

namespace kirmel::test {

// Whether the tick labels of `axis` stand apart along it, as spans of
// pixels centred on their ticks; the first overlap (with less than 3 pixels
// between two labels) is described in `overlap`.
inline bool LabelsApart(const QCPAxis* axis, std::string& overlap) {
  const QFontMetrics metrics(axis->tickLabelFont());
  const QVector<double> ticks = axis->tickVector();
  const QVector<QString> labels = axis->tickVectorLabels();
  const bool across = axis->orientation() == Qt::Horizontal;
  double previousLo = 0, previousHi = 0;
  QString previous;
  for (int i = 0; i < ticks.size(); ++i) {
    if (labels[i].isEmpty()) continue;  // a tick left without a label
    const double half = (across ? metrics.horizontalAdvance(labels[i]) : metrics.height()) / 2.0;
    const double lo = axis->coordToPixel(ticks[i]) - half, hi = lo + 2 * half;
    if (!previous.isEmpty() && std::min(hi, previousHi) - std::max(lo, previousLo) > -3) {
      overlap = (previous + " and " + labels[i]).toStdString();
      return false;
    }
    previous = labels[i];
    previousLo = lo;
    previousHi = hi;
  }
  return true;
}

// The labels an axis writes, leaving out ticks without one.
inline QStringList WrittenLabels(const QCPAxis* axis) {
  QStringList written;
  for (const QString& label : axis->tickVectorLabels())
    if (!label.isEmpty()) written.push_back(label);
  return written;
}

}  // namespace kirmel::test
