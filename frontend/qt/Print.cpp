/*
 * Draws the frame of a printed page through any QPainter and keeps the program's single QPrinter.
 * PrintPageFrame and PrintHalfPageFrame differ only in the height they pass to PrintFrame.
 * PrintFrame draws the border, title band, version band and time stamp, and hands back the inner
 * drawing rectangle through its reference arguments. ThePrinter creates a TPrinterHolder owned by
 * the application object on first use, and a QPointer lets a later call notice that the holder was
 * destroyed and create a new one.
 */
#include "frontend/qt/Print.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

#include "platform/Version.h"

namespace kirmel::qt {
namespace {

// The SansSerif style hint lets Qt's font matching pick a sans font when no font of this family
// name exists.
QFont SansFont(int pointSize) {
  QFont font(QStringLiteral("Sans Serif"), pointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Lives as long as the application object, which frees the printer with it.
// The printer starts with margins of 10 mm (Qt's own are a few points), on
// A4 portrait where no printer is installed: the page a PDF gets until
// "Printer setup" changes it.
class TPrinterHolder : public QObject {
 public:
  // Page size and orientation are forced only when no printer is installed. Units are set before
  // the margins so that the 10 is read as millimetres.
  explicit TPrinterHolder(QObject* parent) : QObject(parent) {
    QPageLayout layout = printer.pageLayout();
    if (!PrinterInstalled()) {
      layout.setPageSize(QPageSize(QPageSize::A4));
      layout.setOrientation(QPageLayout::Portrait);
    }
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(QMarginsF(10, 10, 10, 10));
    printer.setPageLayout(layout);
  }
  QPrinter printer{QPrinter::HighResolution};
};

// Example: a device 1000 pixels wide and 1400 high gives band 100, left 4, top 104, width 992 and
// height 1400 - 200 - 8 = 1192. These outputs are computed before the band may be widened for the
// title font, so they depend only on the height.
void PrintFrame(QPainter& painter, const std::string& title, int pageHeight, int& left, int& top,
                int& width, int& height) {
  const int w = painter.device()->width();
  const int h = pageHeight;
  int band = h / 14;
  left = 4;
  top = band + 4;
  width = w - 8;
  height = h - 2 * band - 8;

  const QString titleText = QString::fromStdString(title);
  painter.setFont(SansFont(8));
  const int titleHeight = QFontMetrics(painter.font(), painter.device()).height();
  // On a device where h / 14 is shorter than one line of 8-point text, the band lines and the
  // texts in the bands use the text height instead.
  if (band < titleHeight) band = titleHeight;

  painter.setBrush(Qt::white);
  painter.setPen(QPen(Qt::black, 4));
  painter.drawRect(0, 0, w - 2, h - 2);
  painter.drawLine(0, band, w - 1, band);
  painter.drawLine(0, h - band, w - 1, h - band);

  painter.setPen(Qt::black);
  painter.setFont(SansFont(14));
  // The title is centred in the top band, and the versions in the band of equal height at the
  // bottom.
  TextOutCentered(painter, title, 0, 0, w, band);
  painter.setFont(SansFont(11));
  TextOutCentered(painter,
                  "KIRMEL " + version::kernelRelease() + "  KIRMEL-GUI " + version::gui(), 0,
                  h - band, w, band);

  painter.setFont(SansFont(8));
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  // Short date and long time, both in the system locale's formats.
  const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QChar(' ') +
                        locale.toString(now.time(), QLocale::LongFormat);
  // In the bottom right corner, clear of the frame by half a line of its
  // text at any resolution (the frame line is 4 pixels wide).
  const QFontMetrics metrics(painter.font(), painter.device());
  const int gap = std::max(8, metrics.height() / 2);
  const int x = w - 4 - gap - metrics.horizontalAdvance(stamp);
  const int y = h - 4 - gap - metrics.height();
  // drawText places text by its baseline, so the ascent is added to the top of the line.
  painter.drawText(x, y + metrics.ascent(), stamp);
}

}  // namespace

void TextOutCentered(QPainter& painter, const std::string& text, int left, int top, int width,
                     int height) {
  const QString s = QString::fromStdString(text);
  const QFontMetrics metrics(painter.font(), painter.device());
  // Integer division truncates. Text wider than the box gets a negative offset and starts left of
  // `left`.
  const int x = left + (width - metrics.horizontalAdvance(s)) / 2;
  const int y = top + (height - metrics.height()) / 2;
  painter.drawText(x, y + metrics.ascent(), s);
}

void PrintPageFrame(QPainter& painter, const std::string& title, int& left, int& top, int& width,
                    int& height) {
  PrintFrame(painter, title, painter.device()->height(), left, top, width, height);
}

void PrintHalfPageFrame(QPainter& painter, const std::string& title, int& left, int& top,
                        int& width, int& height) {
  PrintFrame(painter, title, painter.device()->height() / 2, left, top, width, height);
}

QPrinter& ThePrinter() {
  // The QPointer becomes null when the holder is deleted along with the application object.
  static QPointer<TPrinterHolder> holder;
  if (!holder) holder = new TPrinterHolder(QCoreApplication::instance());
  return holder->printer;
}

// Asks the system on every call, so a printer added while the program runs is seen.
bool PrinterInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

}  // namespace kirmel::qt
