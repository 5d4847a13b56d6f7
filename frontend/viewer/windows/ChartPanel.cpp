/*
 * Builds the panel widget: a ChartPlot filling a margin-free layout, plus an optional zoom button
 * floated over the plot's top left corner whose click is passed on as ZoomClicked. Redraw hands
 * Chart and the user's decimal separator to the plot. SaveAsBitmap asks for a .bmp file, renders
 * the panel's chart at the plot's current size and reports the outcome.
 */
#include "frontend/viewer/windows/ChartPanel.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "frontend/plot/ChartPlot.h"
#include "frontend/qt/Dialogs.h"
#include "frontend/qt/Fields.h"
#include "frontend/viewer/windows/ChartPrinting.h"

namespace kirmel::viewer {

namespace {

// A magnifying glass with a plus, drawn once.
QIcon ZoomIcon() {
  // A 32 x 32 transparent pixmap: a white ring centred at (12, 12), a plus of 9 pixels inside it,
  // and a thick round-capped handle out to the corner; the button shows it at 18 x 18.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 3));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(3, 3, 18, 18));
  p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
  p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
  p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  return QIcon(pixmap);
}

}  // namespace

TChartPanel::TChartPanel(const QString& name, const QString& zoomName, QWidget* parent)
    : QWidget(parent), plot_(new fe::ChartPlot(this)) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_);
  if (!zoomName.isEmpty()) {
    // The button is a child of the plot, not of the layout, so it floats over the plot at (2, 2)
    // and takes no room from it.
    zoom_ = new QToolButton(plot_);
    zoom_->setObjectName(zoomName);
    zoom_->setIcon(ZoomIcon());
    zoom_->setIconSize(QSize(18, 18));
    zoom_->setToolTip(QStringLiteral("Enlarge"));
    zoom_->setAutoRaise(true);
    zoom_->move(2, 2);
    connect(zoom_, &QToolButton::clicked, this, &TChartPanel::ZoomClicked);
    // The button stands beside the chart's title, never on it or on the axes.
    const QSize button = zoom_->sizeHint();
    // The reserved corner is the button's size plus 4 pixels across and 2 down, e.g. a 24 x 24
    // button keeps 28 x 26 free.
    plot_->KeepCornerFree(QSize(button.width() + 4, button.height() + 2));
  }
}

void TChartPanel::Redraw() { plot_->Draw(Chart, qt::DecimalSeparator()); }

void SaveAsBitmap(TChartPanel& panel, const std::string& runDir, const std::string& windowTitle) {
  qt::TFileDialogOptions options;
  options.Title = "Save graph as bitmap";
  options.Filter = "Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*";
  options.DefaultExtension = "bmp";
  options.AskOverwrite = true;
  options.StartDir = SaveDirectory(runDir);
  options.FileName = SuggestedFileName(windowTitle, panel.Chart.Title, ".bmp");
  const std::optional<std::string> file = qt::TheDialogs().SaveFile(options);
  // A cancelled dialog ends here with no message.
  if (!file) return;
  // The bitmap takes the plot's on-screen size in pixels, not a size of its own.
  if (!fe::SaveChartBitmap(panel.Chart, QString::fromStdString(*file), panel.Plot()->size(),
                           qt::DecimalSeparator())) {
    qt::ShowError("Could not save the bitmap to \"" + *file + "\".");
    return;
  }
  qt::ShowInfo("Bitmap saved to \"" + *file + "\"");
}

}  // namespace kirmel::viewer
