/*
 * Shows one chart of a graph window enlarged, in a modal dialog that works on its own copy of that
 * chart. The constructor builds the chart, a column of series check boxes and table buttons, a
 * markers box and the axis, save, print and close buttons. On the first show, FormShow copies the
 * source chart's axes, series and title into the copy; the handlers then change only the copy.
 * When the dialog ends, FormClose writes the axes and title back into SourceChart and calls
 * SourceRedraw. EnlargeChart fills the public fields from TGraphOptions before running the dialog.
 */
#include "frontend/viewer/windows/GraphForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frontend/plot/ChartPlot.h"
#include "frontend/qt/Buttons.h"
#include "frontend/qt/Fields.h"
#include "frontend/qt/TableForm.h"
#include "frontend/viewer/windows/AxisOptions.h"
#include "frontend/viewer/windows/ChartPanel.h"
#include "frontend/viewer/windows/ChartPrinting.h"
#include "frontend/viewer/windows/GraphWindow.h"
#include "frontend/viewer/windows/SeriesStyle.h"
#include "frontend/viewer/windows/WindowControls.h"

namespace kirmel::viewer {

namespace {

using fe::TAxisSide;

// Sets both ends of an axis, the maximum first when the new minimum is not
// below the current one, so the minimum never passes the maximum on the way.
void SetEnds(fe::TAxis& axis, double min, double max) {
  // Example: with the axis at 0..10 and new ends 20..30, the maximum goes to 30 first, giving
  // 0..30; with new ends -5..5, the minimum goes to -5 first, giving -5..10.
  if (min >= axis.Minimum) {
    axis.Maximum = max;
    axis.Minimum = min;
  } else {
    axis.Minimum = min;
    axis.Maximum = max;
  }
}

// Copies what the axis dialog sets on an axis beside its range.
void CopyAxisLook(const fe::TAxis& from, fe::TAxis& to) {
  // Visibility is not among these: FormShow copies it separately, and FormClose does not send it
  // back.
  to.Title = from.Title;
  to.Increment = from.Increment;
  to.MinorTicksVisible = from.MinorTicksVisible;
  to.MinorTickCount = from.MinorTickCount;
}

}  // namespace

TGraphForm::TGraphForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("GraphForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  chart_ = new TChartPanel(QStringLiteral("Chart1"), QString(), this);
  chart_->Chart.Left.LabelFormat = "      #,##0.#######";
  chart_->Plot()->setMinimumSize(560, 420);
  // A child of the plot, so it sits over the chart's top-left corner; hidden until EnlargeChart
  // shows it for ShowSedimentLabel.
  sediment_ = new QLabel(QStringLiteral("Sediment"), chart_->Plot());
  sediment_->setObjectName(QStringLiteral("LblSediment"));
  QFont bold = sediment_->font();
  bold.setBold(true);
  sediment_->setFont(bold);
  sediment_->move(8, 6);
  sediment_->hide();

  auto* box = new QGroupBox;
  seriesBox_ = box;
  box->setObjectName(QStringLiteral("GroupBoxSeries"));
  auto* grid = new QGridLayout(box);
  // Tags run from 1 and row i-1 holds series i, the tag that the handlers check against the series
  // count.
  for (int i = 1; i <= kControlledSeries; ++i) {
    auto* check = new QCheckBox(QStringLiteral("Series %1").arg(i));
    check->setObjectName(QStringLiteral("ChckSeries%1").arg(i));
    check->setChecked(true);
    check->setProperty("Tag", i);
    connect(check, &QCheckBox::clicked, this,
            qt::GuardedSlot([this, i](bool checked) { ChckSeriesClick(i, checked); }));
    QPushButton* table = qt::NewButton(QStringLiteral("Table"), QStringLiteral("TableBtn%1").arg(i));
    table->setProperty("Tag", i);
    connect(table, &QPushButton::clicked, this, qt::GuardedSlot([this, i] { TableBtnClick(i); }));
    grid->addWidget(check, i - 1, 0);
    grid->addWidget(table, i - 1, 1);
    // FormCreate: the check boxes, then the table buttons.
    SeriesControls[static_cast<std::size_t>(i - 1)] = check;
    // Example: series 3 has its check box at index 2 and its table button at index 12.
    SeriesControls[static_cast<std::size_t>(kControlledSeries + i - 1)] = table;
  }
  markers_ = new QCheckBox(QStringLiteral("Show markers"));
  markers_->setObjectName(QStringLiteral("ChckMarkers"));
  connect(markers_, &QCheckBox::clicked, this, qt::GuardedSlot([this] { ChckMarkersClick(); }));
  // The markers box spans both columns below the last series row; the stretched row after it keeps
  // the controls at the top.
  grid->addWidget(markers_, kControlledSeries, 0, 1, 2);
  grid->setRowStretch(kControlledSeries + 1, 1);
  grid->setColumnStretch(0, 1);

  QPushButton* axis = qt::NewButton(QStringLiteral("Axis..."), QStringLiteral("BtnAxisOptions"));
  QPushButton* save = qt::NewButton(QStringLiteral("Save as BMP"), QStringLiteral("BitBtnSave"));
  QPushButton* print = qt::NewButton(QStringLiteral("Print"), QStringLiteral("BitBtnPrint"));
  QPushButton* close = qt::NewButton(QStringLiteral("Close"), QStringLiteral("BitBtnClose"));
  connect(axis, &QPushButton::clicked, this, qt::GuardedSlot([this] { BtnAxisOptionsClick(); }));
  connect(save, &QPushButton::clicked, this, qt::GuardedSlot([this] { BitBtnSaveClick(); }));
  connect(print, &QPushButton::clicked, this, qt::GuardedSlot([this] { BitBtnPrintClick(); }));
  // accept goes through done, so closing also runs FormClose.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* body = new QHBoxLayout;
  body->addWidget(chart_, 1);
  body->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(axis);
  buttons->addWidget(save);
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  resize(900, 560);
}

fe::TChart& TGraphForm::Chart1() { return chart_->Chart; }

void TGraphForm::HideSeriesControls() {
  for (QWidget* w : SeriesControls) w->hide();
}

void TGraphForm::showEvent(QShowEvent* event) {
  // FormShow runs only on the first show, so showing the dialog again does not copy the source
  // over the user's changes; FormClose also relies on shown_.
  if (!shown_) {
    shown_ = true;
    qt::Guarded([this] { FormShow(); });
  }
  QDialog::showEvent(event);
}

void TGraphForm::FormShow() {
  setWindowTitle(QString::fromStdString(GraphTitle));
  if (!SourceChart) return;
  const fe::TChart& source = *SourceChart;
  fe::TChart& chart = Chart1();

  // Only the left, bottom and top axes are copied.
  for (TAxisSide side : {TAxisSide::Left, TAxisSide::Bottom, TAxisSide::Top}) {
    const fe::TAxis& from = source.Axis(side);
    fe::TAxis& to = chart.Axis(side);
    if (from.Automatic) {
      to.SetAutomatic();
    } else {
      // An end that follows the data is copied where the data put it.
      const auto [lo, hi] = source.AxisRange(side);
      to.Automatic = false;
      to.AutomaticMinimum = false;
      to.AutomaticMaximum = false;
      SetEnds(to, lo, hi);
    }
  }

  // Every check box starts checked, and new series are built fresh here.
  chart.Series.clear();
  for (const fe::TSeries& from : source.Series) {
    fe::TSeries series;
    series.Title = from.Title;
    CopyLineSeriesStyle(series, from);
    series.Points = from.Points;
    chart.Series.push_back(std::move(series));
  }

  chart.Title = source.Title;
  for (TAxisSide side : {TAxisSide::Bottom, TAxisSide::Top, TAxisSide::Left}) {
    chart.Axis(side).Visible = source.Axis(side).Visible;
    CopyAxisLook(source.Axis(side), chart.Axis(side));
  }

  const int count = static_cast<int>(chart.Series.size());
  // Rows beyond the series count lose both controls; for example, with 3 series, rows 4 to 10 are
  // hidden. Series past the tenth get no control.
  for (int i = 1; i <= kControlledSeries; ++i) {
    auto* check = static_cast<QCheckBox*>(SeriesControls[static_cast<std::size_t>(i - 1)]);
    if (i <= count) {
      check->setText(QString::fromStdString(chart.Series[static_cast<std::size_t>(i - 1)].Title));
    } else {
      check->hide();
      SeriesControls[static_cast<std::size_t>(kControlledSeries + i - 1)]->hide();
    }
  }
  // The first series alone decides the box; ChckMarkersClick then shows markers on every series.
  if (count > 0 && chart.Series.front().Marker.Visible) {
    markers_->setChecked(true);
    ChckMarkersClick();
  }
  // A box left without a control gives its room to the chart.
  bool controls = !markers_->isHidden();
  // isHidden reports an explicit hide even before the dialog is visible, so controls hidden by
  // EnlargeChart count as gone. With both options set, the box disappears.
  for (QWidget* w : SeriesControls) controls = controls || !w->isHidden();
  seriesBox_->setVisible(controls);
  chart_->Redraw();
}

void TGraphForm::done(int result) {
  // Reached on accept, reject or the close button, before the dialog closes.
  qt::Guarded([this] { FormClose(); });
  QDialog::done(result);
}

void TGraphForm::FormClose() {
  // closed_ makes the write-back happen at most once. A dialog that was never shown, or has no
  // source, writes nothing.
  if (!shown_ || closed_ || !SourceChart) return;
  closed_ = true;
  fe::TChart& source = *SourceChart;
  const fe::TChart& chart = Chart1();
  for (TAxisSide side : {TAxisSide::Left, TAxisSide::Bottom, TAxisSide::Top}) {
    const fe::TAxis& from = chart.Axis(side);
    fe::TAxis& to = source.Axis(side);
    if (from.Automatic) {
      to.SetAutomatic();
    } else {
      to.Automatic = false;
      // Unlike FormShow, this keeps the automatic-end flags, so an end the user left to the data
      // keeps following it in the source.
      to.AutomaticMinimum = from.AutomaticMinimum;
      to.AutomaticMaximum = from.AutomaticMaximum;
      SetEnds(to, from.Minimum, from.Maximum);
    }
  }
  source.Title = chart.Title;
  for (TAxisSide side : {TAxisSide::Bottom, TAxisSide::Top, TAxisSide::Left})
    CopyAxisLook(chart.Axis(side), source.Axis(side));
  // SourceRedraw may be empty, and then nothing is redrawn here.
  if (SourceRedraw) SourceRedraw();
}

void TGraphForm::ChckSeriesClick(int tag, bool checked) {
  fe::TChart& chart = Chart1();
  // Clicks on tags beyond the series count are ignored.
  if (tag < 1 || tag > static_cast<int>(chart.Series.size())) return;
  chart.Series[static_cast<std::size_t>(tag - 1)].Active = checked;
  chart_->Redraw();
}

void TGraphForm::ChckMarkersClick() {
  for (fe::TSeries& s : Chart1().Series) s.Marker.Visible = markers_->isChecked();
  chart_->Redraw();
}

void TGraphForm::TableBtnClick(int tag) {
  const fe::TChart& chart = Chart1();
  if (tag < 1 || tag > static_cast<int>(chart.Series.size())) return;
  const fe::TSeries& series = chart.Series[static_cast<std::size_t>(tag - 1)];
  qt::ShowTable(series, TableTitlePrefix + series.Title, XDescription, YDescription);
}

void TGraphForm::BtnAxisOptionsClick() {
  // The chart is redrawn only when the axis dialog reports true.
  if (ShowAxisOptions(this, Chart1())) chart_->Redraw();
}

void TGraphForm::BitBtnSaveClick() { SaveAsBitmap(*chart_, RunDir, GraphTitle); }

void TGraphForm::BitBtnPrintClick() {
  PrintGraphPage(GraphTitle, TPageFrame::Half, [this](QPainter& painter, const QRect& area) {
    const QRect legend = PrintSingleChart(painter, Chart1(), area);
    // The heading goes above the legend, written after the chart, whose
    // background would cover it.
    SetHeadingCanvas(painter);
    // With no legend title, only the heading canvas is set after the chart.
    if (LegendTitle.empty()) return;
    int widest = 0;
    for (const fe::TSeries& s : Chart1().Series) widest = std::max(widest, TextWidth(painter, s.Title));
    // Margins are 1/20 of the width and 1/10 of the height. Example: for a 2000 by 1000 area at
    // left 0, x is 1899 - 100 - widest - DevicePixels(230), and y is 100 + DevicePixels(100).
    const int mx = area.width() / 20, my = area.height() / 10;
    WriteLegendHeading(painter, legend,
                       QPoint(area.left() + area.width() - 1 - mx - widest - DevicePixels(painter, 230),
                              area.top() + my + DevicePixels(painter, 100)),
                       {LegendTitle});
  }, RunDir);
}

void EnlargeChart(QWidget* owner, TChartPanel& panel, const TGraphOptions& options) {
  const bool lent = !options.LentLeftTitle.empty();
  // The lent title reaches the copy through CopyAxisLook in FormShow. FormClose writes it back
  // into the panel's chart, which is why it is cleared after the dialog.
  if (lent) panel.Chart.Left.Title = options.LentLeftTitle;
  {
    // The inner scope destroys the form, and so its write-back, before the lent title is cleared.
    TGraphForm form(owner);
    if (options.HideMarkers) form.ChckMarkers()->hide();
    if (options.HideSeriesControls) form.HideSeriesControls();
    if (options.ShowSedimentLabel) form.LblSediment()->show();
    form.SourceChart = &panel.Chart;
    form.SourceRedraw = [&panel] { panel.Redraw(); };
    form.GraphTitle = options.GraphTitle;
    // RunDir stays empty unless the owner is a TGraphWindow.
    if (const auto* window = qobject_cast<const TGraphWindow*>(owner))
      form.RunDir = window->OutputDir();
    form.LegendTitle = options.LegendTitle;
    form.TableTitlePrefix = options.TableTitlePrefix;
    form.XDescription = options.XDescription;
    form.YDescription = options.YDescription;
    form.exec();
  }
  if (lent) {
    panel.Chart.Left.Title.clear();
    // This second redraw shows the panel without the lent title that SourceRedraw drew.
    panel.Redraw();
  }
}

}  // namespace kirmel::viewer
