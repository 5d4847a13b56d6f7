/*
 * Shows one comparison chart in a dialog, with buttons to change its axes, save it as a bitmap and
 * print it. The owner fills CompareChart before the dialog is shown. The axis, save and print
 * actions all work on that one chart, and RunDir and GraphTitle give them their folder and page
 * title. The chart is redrawn when the program shows the dialog, and again after the axis dialog
 * returns true.
 */
#include "frontend/viewer/windows/CompareGraph.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "frontend/plot/ChartPlot.h"
#include "frontend/qt/Buttons.h"
#include "frontend/qt/Fields.h"
#include "frontend/viewer/windows/AxisOptions.h"
#include "frontend/viewer/windows/ChartPanel.h"
#include "frontend/viewer/windows/ChartPrinting.h"
#include "frontend/viewer/windows/WindowControls.h"

namespace kirmel::viewer {

TFrmCompareGraph::TFrmCompareGraph(QWidget* owner)
    : QDialog(owner), chart_(new TChartPanel(QStringLiteral("CompareChart"), QString())) {
  setObjectName(QStringLiteral("FrmCompareGraph"));
  setWindowTitle(QStringLiteral("Comparison"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The plot keeps at least 560 by 420 pixels, however small the dialog is made.
  chart_->Plot()->setMinimumSize(560, 420);
  chart_->Chart.LegendPosition = fe::TLegendPosition::Bottom;

  QPushButton* save = qt::NewButton(QStringLiteral("Save as BMP"), QStringLiteral("BitBtnSave"));
  QPushButton* axis = qt::NewButton(QStringLiteral("Axis..."), QStringLiteral("BtnAxisOptions"));
  QPushButton* print = qt::NewButton(QStringLiteral("Print"), QStringLiteral("BitBtnPrint"));
  QPushButton* close = qt::NewButton(QStringLiteral("Close"), QStringLiteral("BitBtnClose"));
  connect(save, &QPushButton::clicked, this, qt::GuardedSlot([this] { BitBtnSaveClick(); }));
  connect(axis, &QPushButton::clicked, this, qt::GuardedSlot([this] { BtnAxisOptionsClick(); }));
  connect(print, &QPushButton::clicked, this, qt::GuardedSlot([this] { BitBtnPrintClick(); }));
  // Close only accepts the dialog; it saves and resets nothing.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(axis);
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  // Stretch 1 gives the chart all extra height, and the button row keeps its natural height.
  layout->addWidget(chart_, 1);
  layout->addLayout(buttons);
  resize(760, 600);
}

fe::TChart& TFrmCompareGraph::CompareChart() { return chart_->Chart; }

void TFrmCompareGraph::Redraw() { chart_->Redraw(); }

void TFrmCompareGraph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show made by the program (show or exec) redraws. A spontaneous show from the window
  // system, such as restoring from minimised, leaves the drawing as it is.
  if (!event->spontaneous()) Redraw();
}

void TFrmCompareGraph::BtnAxisOptionsClick() {
  // Redraws only when ShowAxisOptions returns true, so otherwise the chart is left untouched.
  if (ShowAxisOptions(this, CompareChart())) Redraw();
}

void TFrmCompareGraph::BitBtnSaveClick() { SaveAsBitmap(*chart_, RunDir, GraphTitle); }

void TFrmCompareGraph::BitBtnPrintClick() {
  // The callback draws the chart into the half-page area that PrintGraphPage hands it.
  PrintGraphPage(GraphTitle, TPageFrame::Half, [this](QPainter& painter, const QRect& area) {
    PrintSingleChart(painter, CompareChart(), area);
  }, RunDir);
}

}  // namespace kirmel::viewer
