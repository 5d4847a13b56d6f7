/*
 * Implements the page printing of the graph windows. One process-wide printer slot is filled
 * lazily with Qt's printer and can be swapped by InstallPagePrinter. PrintPage runs the fixed
 * sequence: begin the document, begin a painter, draw the frame, call the window's draw, end the
 * painter, end the document. PrintGraphPage uses that sequence on the installed printer, or on a
 * PDF printer when no printer is installed. The rest are helpers the windows share: the save
 * folder and file name, chart placement on the page, and text drawing in device pixels.
 */
#include "frontend/viewer/windows/ChartPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <string_view>

#include "frontend/plot/ChartPlot.h"
#include "frontend/qt/Dialogs.h"
#include "frontend/qt/Fields.h"
#include "frontend/qt/Print.h"

namespace kirmel::viewer {

namespace {

// A function-local static, so the slot exists from first use and stays empty until ThePagePrinter
// or InstallPagePrinter fills it.
std::unique_ptr<TPagePrinter>& Installed() {
  static std::unique_ptr<TPagePrinter> printer;
  return printer;
}

}  // namespace

TPagePrinter& ThePagePrinter() {
  // Because an empty slot is refilled here, InstallPagePrinter(nullptr) makes the next print go to
  // Qt's printer again.
  if (!Installed()) Installed() = std::make_unique<TQtPagePrinter>();
  return *Installed();
}

std::unique_ptr<TPagePrinter> InstallPagePrinter(std::unique_ptr<TPagePrinter> printer) {
  // The old printer may be null when nothing had printed or been installed yet.
  std::unique_ptr<TPagePrinter> old = std::move(Installed());
  Installed() = std::move(printer);
  return old;
}

// ---- Qt's printer ----

bool TQtPagePrinter::Installed() { return qt::PrinterInstalled(); }

QPaintDevice* TQtPagePrinter::BeginDocument(const std::string& title) {
  QPrinter& printer = qt::ThePrinter();
  // The default printer is chosen afresh for every document.
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (all.isEmpty()) return nullptr;
    info = all.first();
  }
  // Native format makes the shared printer print on the device rather than into a file.
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(info.printerName());
  printer.setDocName(QString::fromStdString(title));
  if (!printer.isValid()) return nullptr;
  return &printer;
}

bool TQtPagePrinter::EndDocument() {
  // Only the printer state decides; Error or Aborted counts as not gone out.
  return qt::ThePrinter().printerState() != QPrinter::Error &&
         qt::ThePrinter().printerState() != QPrinter::Aborted;
}

// ---- PDF ----

TPdfPagePrinter::TPdfPagePrinter(std::string fileName)
    : TPdfPagePrinter(std::move(fileName),
                      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(10, 10, 10, 10))) {}
TPdfPagePrinter::TPdfPagePrinter(std::string fileName, const QPageLayout& layout)
    : fileName_(std::move(fileName)), layout_(std::make_unique<QPageLayout>(layout)) {}
TPdfPagePrinter::~TPdfPagePrinter() {
  // The writer goes before the file it writes to; an unfinished file is
  // discarded with it.
  writer_.reset();
}

QPaintDevice* TPdfPagePrinter::BeginDocument(const std::string& title) {
  // Drops a writer left from an earlier document before its file is replaced.
  writer_.reset();
  failure_.clear();
  // QSaveFile writes to a temporary file and renames it to fileName_ only on commit.
  file_ = std::make_unique<QSaveFile>(QString::fromStdString(fileName_));
  if (!file_->open(QIODevice::WriteOnly)) {
    failure_ = file_->errorString().toStdString();
    return nullptr;
  }
  writer_ = std::make_unique<QPdfWriter>(file_.get());
  writer_->setTitle(QString::fromStdString(title));
  writer_->setCreator(QStringLiteral("KIRMEL-GUI"));
  // At 600 dots per inch, DevicePixels returns its argument unchanged.
  writer_->setResolution(600);
  writer_->setPageLayout(*layout_);
  return writer_.get();
}

bool TPdfPagePrinter::EndDocument() {
  // The writer is released before the commit, so the file is never committed while the writer
  // still refers to it.
  writer_.reset();
  // Without a successfully begun document there is nothing to commit; failure_ keeps the open
  // error.
  if (!file_) return false;
  const bool committed = file_->commit();
  if (!committed) failure_ = file_->errorString().toStdString();
  file_.reset();
  return committed;
}

// ---- image ----

TImagePagePrinter::TImagePagePrinter(QSize size, int dotsPerInch)
    : size_(size), dotsPerInch_(dotsPerInch) {}

QPaintDevice* TImagePagePrinter::BeginDocument(const std::string&) {
  page_ = QImage(size_, QImage::Format_RGB32);
  page_.fill(Qt::white);
  // Converts dots per inch to dots per metre, rounded: 150 / 0.0254 = 5905.5..., plus 0.5, gives
  // 5906.
  const int dotsPerMeter = static_cast<int>(dotsPerInch_ / 0.0254 + 0.5);
  page_.setDotsPerMeterX(dotsPerMeter);
  page_.setDotsPerMeterY(dotsPerMeter);
  return &page_;
}

// ---- the page ----

namespace {

// Prints the page on `printer`; false when the document could not be begun
// or ended, `failedAt` then saying which.
enum class TPageStep { Begin, End };
bool PrintPage(TPagePrinter& printer, const std::string& title, TPageFrame frame,
               const TPageDraw& draw, TPageStep& failedAt) {
  QPaintDevice* device = printer.BeginDocument(title);
  QPainter painter;
  // A missing device and a painter that will not begin are both reported as Begin.
  if (!device || !painter.begin(device)) {
    failedAt = TPageStep::Begin;
    return false;
  }
  int left = 0, top = 0, width = 0, height = 0;
  // Both frame functions draw the frame and return its inner area through the four out parameters.
  if (frame == TPageFrame::Full)
    qt::PrintPageFrame(painter, title, left, top, width, height);
  else
    qt::PrintHalfPageFrame(painter, title, left, top, width, height);
  draw(painter, QRect(left, top, width, height));
  // A page that the painter could not finish is not handed on.
  if (!painter.end() || !printer.EndDocument()) {
    failedAt = TPageStep::End;
    return false;
  }
  return true;
}

// The page layout for a PDF in place of the printer: the one "Printer
// setup" gives the printer, else A4 portrait.
QPageLayout PdfPageLayout() {
  // The layout comes from the shared Qt printer, so "Printer setup" also shapes the PDF; an
  // invalid layout falls back to A4 portrait with 10 mm margins.
  QPageLayout layout = qt::ThePrinter().pageLayout();
  if (!layout.isValid())
    layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                         QMarginsF(10, 10, 10, 10));
  return layout;
}

bool SavePageAsPdf(const std::string& title, TPageFrame frame, const TPageDraw& draw,
                   const std::string& runDir) {
  // Declining returns false with no further message.
  if (!qt::Confirm("No printer installed.\rSave the page as a PDF file instead?")) return false;
  qt::TFileDialogOptions options;
  options.Title = "Save page as PDF";
  options.Filter = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*";
  options.DefaultExtension = "pdf";
  options.AskOverwrite = true;
  options.StartDir = SaveDirectory(runDir);
  options.FileName = SuggestedFileName(title, "", ".pdf");
  const std::optional<std::string> file = qt::TheDialogs().SaveFile(options);
  if (!file) return false;
  TPdfPagePrinter pdf(*file, PdfPageLayout());
  TPageStep failedAt = TPageStep::Begin;
  // The message gives the PDF printer's own reason when it has one; failedAt is not used here.
  if (!PrintPage(pdf, title, frame, draw, failedAt)) {
    std::string message = "Could not save the page to \"" + *file + "\"";
    if (!pdf.Failure().empty()) message += ": " + pdf.Failure();
    qt::ShowError(message + ".");
    return false;
  }
  qt::ShowInfo("Page saved to \"" + *file + "\"");
  return true;
}

}  // namespace

// An empty runDir, or a path that is not a folder, gives the home folder.
std::string SaveDirectory(const std::string& runDir) {
  // Never the working directory, which for a program started from the
  // desktop is "/".
  return !runDir.empty() && QFileInfo(QString::fromStdString(runDir)).isDir()
             ? runDir
             : QDir::homePath().toStdString();
}

std::string SuggestedFileName(const std::string& title, const std::string& chartTitle,
                              const std::string& extension) {
  // Within the 255 bytes of a name on any file system, the extension besides.
  constexpr std::size_t kLongest = 200;
  std::string name = title;
  // The chart title is added only when it differs from the window title, e.g. "Profile" and "Run
  // 3" give "Profile - Run 3"; with an empty window title the chart title stands alone.
  if (!chartTitle.empty() && chartTitle != title)
    name += name.empty() ? chartTitle : " - " + chartTitle;
  constexpr std::string_view kRefused = "/\\:*?\"<>|";
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII bytes are replaced, so the bytes of multi-byte UTF-8 characters pass through.
    if (byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos) c = '_';
  }
  if (name.size() > kLongest) {
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  // Trims spaces and dots from both ends, e.g. " .a b." becomes "a b"; a name of only those
  // characters becomes "chart".
  const std::size_t first = name.find_first_not_of(" .");
  if (first == std::string::npos) return "chart" + extension;
  return name.substr(first, name.find_last_not_of(" .") - first + 1) + extension;
}

bool PrintGraphPage(const std::string& title, TPageFrame frame, const TPageDraw& draw,
                    const std::string& runDir) {
  TPagePrinter& printer = ThePagePrinter();
  if (!printer.Installed()) return SavePageAsPdf(title, frame, draw, runDir);
  TPageStep failedAt = TPageStep::Begin;
  if (!PrintPage(printer, title, frame, draw, failedAt)) {
    qt::ShowError(failedAt == TPageStep::Begin
                      ? "The chart could not be printed: the printer did not start the document."
                      : "The chart could not be printed: the printer did not finish the document.");
    return false;
  }
  qt::ShowInfo("Chart is being printed.");
  return true;
}

QRect PrintChartIn(QPainter& painter, const fe::TChart& chart, int printResolution, int left,
                   int top, int right, int bottom) {
  // Works on a copy so the caller's chart keeps its own PrintResolution.
  fe::TChart printed = chart;
  printed.PrintResolution = printResolution;
  // The width is right - left, e.g. left 100 and right 600 give 500.
  return fe::PrintChart(printed, painter, QRect(left, top, right - left, bottom - top),
                 qt::DecimalSeparator());
}

std::vector<QRect> PrintAlignedChartsIn(QPainter& painter,
                                        const std::vector<const fe::TChart*>& charts,
                                        int printResolution, const std::vector<QRect>& rects) {
  // Every copy is made before any pointer is taken, because push_back may move the elements and
  // would leave earlier pointers dangling.
  std::vector<fe::TChart> printed;
  for (const fe::TChart* chart : charts) {
    printed.push_back(*chart);
    printed.back().PrintResolution = printResolution;
  }
  std::vector<const fe::TChart*> pointers;
  std::vector<QRect> areas;
  // Only as many charts as there are rectangles are printed; extra charts or rectangles are
  // ignored.
  for (std::size_t i = 0; i < printed.size() && i < rects.size(); ++i) {
    pointers.push_back(&printed[i]);
    const QRect& r = rects[i];  // right and bottom inclusive, as PrintChartIn takes them
    areas.emplace_back(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
  }
  return fe::PrintAlignedCharts(pointers, painter, areas, qt::DecimalSeparator());
}

QRect PrintSingleChart(QPainter& painter, const fe::TChart& chart, const QRect& area) {
  const int l = area.left(), t = area.top(), w = area.width(), h = area.height();
  // Margins of a twentieth of the width on each side and a tenth of the height above and below,
  // e.g. 2000 x 1000 gives 100 and 100, so right = l + 1899.
  const int mx = w / 20;
  const int my = h / 10;
  return PrintChartIn(painter, chart, 0, l + mx, t + my, l + w - 1 - mx, t + h - 1 - my);
}

int DevicePixels(const QPainter& painter, int pixelsAt600) {
  // Integer arithmetic truncates, e.g. 15 pixels at 600 on a 300 dots-per-inch device gives 7.
  return pixelsAt600 * painter.device()->logicalDpiX() / 600;
}

void SetHeadingCanvas(QPainter& painter) {
  QFont font(QStringLiteral("Arial"), 9);
  font.setStyleHint(QFont::SansSerif);
  painter.setFont(font);
  painter.setBrush(Qt::NoBrush);
  painter.setBackgroundMode(Qt::TransparentMode);
  // In transparent background mode the white background is not painted behind text.
  painter.setBackground(Qt::white);
  painter.setPen(QPen(Qt::black, 2));
}

void TextOut(QPainter& painter, int x, int y, const std::string& text) {
  // Metrics for the device give sizes in device pixels; drawText takes the baseline, so the ascent
  // is added to put the text's top at y.
  const QFontMetrics metrics(painter.font(), painter.device());
  painter.drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

int TextWidth(const QPainter& painter, const std::string& text) {
  return QFontMetrics(painter.font(), painter.device())
      .horizontalAdvance(QString::fromStdString(text));
}

// The height depends on the font only, so every line of a heading takes the same height.
int TextHeight(const QPainter& painter, const std::string&) {
  return QFontMetrics(painter.font(), painter.device()).height();
}

}  // namespace kirmel::viewer

namespace kirmel::viewer {

void WriteLegendHeading(QPainter& painter, const QRect& legend, const QPoint& fallback,
                        const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const int h = TextHeight(painter, "X");
  int x = fallback.x();
  int y = fallback.y();
  if (!legend.isEmpty()) {
    x = legend.left();
    // For 2 lines of height 40 and a legend top of 1000: y = 1000 - 80 - 10 = 910, so the lines
    // start at 910 and 950, and the last ends 10 pixels (h / 4) above the legend.
    y = legend.top() - h * static_cast<int>(lines.size()) - h / 4;
  }
  for (const std::string& line : lines) {
    TextOut(painter, x, y, line);
    y += h;
  }
}

}  // namespace kirmel::viewer
