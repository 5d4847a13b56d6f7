// The segment editors of the water layer and the sediment.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frontend/gui/SegmentForms.h"
#include "frontend/model/KirExcpt.h"
#include "frontend/model/Numbers.h"
#include "frontend/model/Utils.h"
#include "frontend/qt/Buttons.h"
#include "frontend/qt/Fields.h"
#include "frontend/qt/StringGrid.h"

namespace kirmel::gui {
namespace {

std::string General(double value) { return fe::FormatGeneral(value, qt::DecimalSeparator()); }

std::string F(const char* tmpl, double value) {
  return fe::Format(tmpl, {value}, qt::DecimalSeparator());
}

std::string Message(const fe::EKirmelError& e) { return e.Message(qt::DecimalSeparator()); }

}  // namespace

// ---- what both editors share ----

TSegmentEditor::TSegmentEditor(fe::TKirmelData& data, fe::TSegmentEditorKind kind,
                               TGenerateNodesForm& generate, TScaleForm& scale, QWidget* parent)
    : QDialog(parent),
      data_(data),
      commits_(this),
      kind_(kind),
      generate_(generate),
      scale_(scale),
      mode_(kind == fe::TSegmentEditorKind::WaterLayer ? 2 : 4) {}

// Lays out the dialog from top to bottom: the length field with Scale, the segment grid with its
// buttons, the optional extra group, then Close. Each subclass constructor calls it once, and
// grid_ and lengthEdit_ exist only after this call.
void TSegmentEditor::Build(const char* lengthCaption, int gridColumns, QWidget* extra) {
  // Every button runs through Handler, so a click first commits the field or cell being edited and
  // does nothing when that commit is refused.
  auto button = [this](const char* caption, const char* name, void (TSegmentEditor::*handler)()) {
    // Enter in a field or cell must not press a button.
    QPushButton* b = qt::NewButton(QString::fromLatin1(caption), QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, Handler(handler));
    return b;
  };

  lengthEdit_ = new QLineEdit;
  lengthEdit_->setObjectName(QStringLiteral("LengthEdit"));
  lengthEdit_->setMaximumWidth(110);
  // When an edit of the length field is committed, CheckLength decides whether the new total is
  // taken.
  commits_.Register(lengthEdit_, [this] { return CheckLength(); });
  auto* geometry = new QHBoxLayout;
  geometry->addWidget(new QLabel(QString::fromLatin1(lengthCaption)));
  geometry->addWidget(lengthEdit_);
  geometry->addWidget(new QLabel(QStringLiteral("m")));
  geometry->addStretch(1);
  geometry->addWidget(button("Scale...", "BitBtnScale", &TSegmentEditor::BitBtnScaleClick));
  auto* geometryGroup = new QGroupBox(QStringLiteral("Geometry"));
  geometryGroup->setLayout(geometry);

  // The grid starts with only its header row; RefreshGrid later sets one row per segment plus that
  // header.
  grid_ = new qt::TStringGrid(1, 2);
  grid_->setObjectName(QStringLiteral("StrGridSegments"));
  grid_->SetColCount(gridColumns);
  grid_->SetRowCount(1);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Grid edits are committed by the subclass's StrGridSegmentsExit, which reads the editable
  // columns back into the model.
  commits_.Register(grid_, [this] { return StrGridSegmentsExit(); });
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(button("Remove", "BitBtnRemove", &TSegmentEditor::BitBtnRemoveClick));
  buttons->addWidget(button("Generate", "BitBtnGenerate", &TSegmentEditor::BitBtnGenerateClick));
  buttons->addWidget(button("Clear list", "BitBtnClear", &TSegmentEditor::BitBtnClearClick));
  buttons->addStretch(1);
  auto* segments = new QHBoxLayout;
  segments->addWidget(grid_, 1);
  segments->addLayout(buttons);
  auto* segmentsGroup = new QGroupBox(QStringLiteral("Segments"));
  segmentsGroup->setLayout(segments);

  auto* close = new QHBoxLayout;
  close->addStretch(1);
  close->addWidget(button("Close", "BitBtnClose", &TSegmentEditor::BitBtnCloseClick));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(geometryGroup);
  layout->addWidget(segmentsGroup, 1);
  // The sediment editor passes its top-layer group here; the water-layer editor passes nullptr.
  if (extra) layout->addWidget(extra);
  layout->addLayout(close);
}

// mode_ changes only after a list for the new mode has been built, so a refused mode leaves the
// editor as it was.
void TSegmentEditor::SetMode(int mode, const QString& caption) {
  (void)fe::TSegmentList(data_, kind_, mode);  // refuses a mode without a list
  mode_ = mode;
  setWindowTitle(caption);
}

// Builds a fresh list over data_ on each call, so every caller sees the model as it is now.
fe::TSegmentList TSegmentEditor::List() const { return fe::TSegmentList(data_, kind_, mode_); }

// length_ mirrors the model's total, and limits_ holds the bounds that CheckLength and
// CheckAndStore test against.
void TSegmentEditor::LoadGeometry() {
  const fe::TSegmentList list = List();
  limits_ = list.Limits();
  length_ = list.Total();
  lengthEdit_->setText(QString::fromStdString(F("%g", length_)));
}

void TSegmentEditor::ShowLength() {
  lengthEdit_->setText(QString::fromStdString(General(length_)));
}

// Coordinates are recomputed before FillGrid, so the position column follows any change of
// lengths. For example, with the cursor on row 5 and the list shrunk to 3 segments, the grid keeps
// 4 rows and the cursor moves to row 3.
void TSegmentEditor::RefreshGrid() {
  fe::TSegmentList list = List();
  list.ComputeCoordinates();
  // The current cell stays where it is while that row still exists.
  const int col = grid_->Col();
  const int row = grid_->Row();
  grid_->SetRowCount(list.Count() + 1);
  FillGrid();
  // The cursor is restored only to a data cell (not a fixed column or the header) and only when a
  // data row is left.
  if (col >= grid_->FixedCols() && row >= 1 && grid_->RowCount() > 1)
    grid_->SetCurrentCell(col, std::min(row, grid_->RowCount() - 1));
}

// The grid row equals the segment's 1-based index. The last remaining segment is never removed,
// and a header or out-of-range row is ignored.
void TSegmentEditor::RemoveNode(int row) {
  fe::TSegmentList list = List();
  if (list.Count() < 2 || row < 1 || row > list.Count()) return;
  list.Remove(row);
  RefreshGrid();
}

// The checks run in order: a number, above zero, within limits_, then truncation of segments that
// would lie past the new total. Only after all of them does the model take the value.
bool TSegmentEditor::CheckLength() {
  // The last valid total goes back into the field; the focus stays where
  // the user moved it, so that a refusal does not hold him in the field.
  const auto fail = [this] {
    ShowLength();
    return false;
  };
  double value = length_;
  const std::string text = lengthEdit_->text().toStdString();
  // An empty field keeps the previous total, and the remaining checks run on that total.
  if (text.empty()) {
    ShowLength();
  } else if (!fe::TryStrToFloat(text, qt::DecimalSeparator(), value)) {
    qt::ShowError("Illegal value");
    return fail();
  }
  if (value <= 0) {
    qt::ShowError("Length must be greater than zero");
    return fail();
  }
  if (value < limits_.MinLength || value > limits_.MaxLength) {
    qt::ShowError(fe::Format("Length must be between %g and %g",
                             {limits_.MinLength, limits_.MaxLength}, qt::DecimalSeparator()));
    return fail();
  }
  fe::TSegmentList list = List();
  // For example, segments summing to 10 m with a new total of 8 m lie 2 m past it; when that
  // excess is above kSegmentTolerance, the user is asked before segments are cut.
  if (list.Count() > 0 && list.SumOfLengths() - value > fe::kSegmentTolerance) {
    if (!qt::Confirm("There are segments outside the specified boundary.\rDo you want to delete them?"))
      return fail();
    try {
      TruncateNodes(value);
    } catch (const fe::EOutOfRange& e) {
      qt::ShowError(Message(e));
      return fail();
    }
  }
  // Within the mode's limits, which are the model's own.
  list.SetTotal(value);
  // length_ changes only here, so each fail() path shows the total that held before the edit.
  length_ = value;
  return true;
}

// Truncate may throw EOutOfRange, which CheckLength reports before restoring the field.
void TSegmentEditor::TruncateNodes(double length) {
  List().Truncate(length);
  RefreshGrid();
}

// Runs on Close. Segments that fall short of length_ by more than kSegmentTolerance are refused
// with the subclass's ShortMessage. The total is stored again only after every check passes.
bool TSegmentEditor::CheckAndStore() {
  if (!CheckLength()) return false;
  fe::TSegmentList list = List();
  if (length_ - list.SumOfLengths() > fe::kSegmentTolerance) {
    qt::ShowError(ShortMessage());
    return false;
  }
  if (list.Count() >= limits_.MinSegments && list.Count() > limits_.MaxSegments) {
    qt::ShowError(fe::Format("There cannot be more than %d segments", {limits_.MaxSegments},
                             qt::DecimalSeparator()));
    return false;
  }
  list.SetTotal(length_);
  return true;
}

void TSegmentEditor::LoadFromModel() {
  // Edits pending from an earlier showing are dropped so that they are never committed against
  // freshly loaded data.
  commits_.ForgetPending();
  qt::Guarded([this] {
    LoadGeometry();
    RefreshGrid();
  });
}

// Both exec and open reload from the model first, so the dialog always starts from the model's
// current state.
int TSegmentEditor::exec() {
  LoadFromModel();
  return QDialog::exec();
}

void TSegmentEditor::open() {
  LoadFromModel();
  QDialog::open();
}

// Escape and the window's close button close as Close does.
void TSegmentEditor::reject() { Handler(&TSegmentEditor::BitBtnCloseClick)(); }

// ---- buttons ----

std::function<void()> TSegmentEditor::Handler(void (TSegmentEditor::*handler)()) {
  // Wraps a member function as a slot: the pending edit is committed first, and the action runs
  // only when that commit succeeds.
  return [this, handler] {
    qt::Guarded([&] {
      if (CommitEdits()) (this->*handler)();
    });
  };
}

void TSegmentEditor::BitBtnScaleClick() {
  if (!scale_.Execute()) return;
  // Scaling changes the total as well as the segments, so the geometry is reloaded before the
  // grid.
  List().ScaleBy(length_, scale_.Factor);
  LoadGeometry();
  RefreshGrid();
}

void TSegmentEditor::BitBtnGenerateClick() {
  // The quadratic choice is offered only in mode 4, the sediment editor's starting mode.
  generate_.ShowQuadratic = mode_ == 4;
  if (!generate_.Execute()) return;
  fe::TSegmentList list = List();
  // Each choice builds the list over length_: a given number of segments, segments of a given
  // length, or the quadratic spread.
  switch (generate_.Choice()) {
    case TGenerateNodesForm::TChoice::Distribute:
      list.Distribute(length_, generate_.NumSegments);
      break;
    case TGenerateNodesForm::TChoice::Distance:
      list.GenerateOfLength(length_, generate_.SegmentLength);
      break;
    case TGenerateNodesForm::TChoice::Square:
      list.GenerateQuadratic(length_, generate_.NumSegments);
      break;
  }
  RefreshGrid();
}

void TSegmentEditor::BitBtnRemoveClick() { RemoveNode(grid_->Row()); }

void TSegmentEditor::BitBtnClearClick() {
  // An empty list needs no confirmation and is left as it is.
  if (List().Count() == 0) return;
  if (!qt::Confirm("Are you sure you want to delete all segments?")) return;
  List().ClearToOne(length_);
  RefreshGrid();
}

void TSegmentEditor::BitBtnCloseClick() {
  if (!CheckAndStore()) return;
  // Closing is the subclass hook; it runs only after the list has been stored.
  Closing();
  done(QDialog::Accepted);
}

// ---- taking the field being edited ----

bool TSegmentEditor::CommitEdits() { return commits_.CommitEdits(); }

// ---- the water-layer segments ----

TNodesForm::TNodesForm(fe::TKirmelData& data, TGenerateNodesForm& generate, TScaleForm& scale,
                       QWidget* parent)
    : TSegmentEditor(data, fe::TSegmentEditorKind::WaterLayer, generate, scale, parent) {
  // Only the length column (2) is read back; the number and position columns are filled from the
  // model.
  setObjectName(QStringLiteral("NodesForm"));
  Build("Length", 3, nullptr);
  grid_->SetCell(0, 0, "Segment nr.");
  grid_->SetCell(1, 0, "Position (m)");
  grid_->SetCell(2, 0, "Length (m)");
  grid_->setColumnWidth(0, 90);
  grid_->setColumnWidth(1, 150);
  grid_->horizontalHeader()->setStretchLastSection(true);
  resize(540, 460);
}

namespace {

// The water-layer segments of the editor's list, in order.
std::vector<fe::TDitchNode*> DitchNodes(fe::TDitch& ditch, int mode) {
  // Mode 1 takes the front buffer, mode 2 the main segments, and any other mode the end buffer.
  // The model's indices start at 1.
  std::vector<fe::TDitchNode*> nodes;
  if (mode == 1) {
    for (int i = 1; i <= ditch.FrontBufferNodeCount(); ++i) nodes.push_back(&ditch.FrontBufferNode(i));
  } else if (mode == 2) {
    for (int i = 1; i <= ditch.NodeCount(); ++i) nodes.push_back(&ditch.Node(i));
  } else {
    for (int i = 1; i <= ditch.EndBufferNodeCount(); ++i) nodes.push_back(&ditch.EndBufferNode(i));
  }
  return nodes;
}

std::vector<fe::TSedimentNode*> SedimentNodes(fe::TSediment& sediment, int mode) {
  std::vector<fe::TSedimentNode*> nodes;
  // Mode 3 takes the sediment's end buffer; every other mode takes its main layers.
  if (mode == 3) {
    for (int i = 1; i <= sediment.EndBufferNodeCount(); ++i) nodes.push_back(&sediment.EndBufferNode(i));
  } else {
    for (int i = 1; i <= sediment.NodeCount(); ++i) nodes.push_back(&sediment.Node(i));
  }
  return nodes;
}

// Reads one cell into a setter.  False when the cell holds no number (already
// reported) or the setter refused it (reported on the cell).
template <class Set>
bool ReadCell(qt::TStringGrid* grid, int col, int row, double current, Set set) {
  // GetGridFloat is given the current value, and a setter that rejects a value with EOutOfRange
  // has the message shown on that cell.
  double value = 0;
  if (!qt::GetGridFloat(grid, col, row, value, current)) return false;
  try {
    set(value);
  } catch (const fe::EOutOfRange& e) {
    qt::ShowGridError(grid, col, row, Message(e));
    return false;
  }
  return true;
}

}  // namespace

void TNodesForm::FillGrid() {
  const std::vector<fe::TDitchNode*> nodes = DitchNodes(data_.Ditch(), Mode());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grid_->SetCell(0, row, fe::IntToStr(row));
    // The position is shown as start and end with one decimal, for example "0.0 - 2.5".
    grid_->SetCell(1, row, F("%.1f", nodes[i]->StartX()) + " - " + F("%.1f", nodes[i]->EndX()));
    grid_->SetCell(2, row, General(nodes[i]->Length()));
  }
}

bool TNodesForm::StrGridSegmentsExit() {
  const std::vector<fe::TDitchNode*> nodes = DitchNodes(data_.Ditch(), Mode());
  // Only rows that have both a node and a grid row are read.
  const int rows = std::min(static_cast<int>(nodes.size()), grid_->RowCount() - 1);
  for (int row = 1; row <= rows; ++row) {
    fe::TDitchNode* node = nodes[static_cast<std::size_t>(row - 1)];
    // Reading stops at the first bad cell; rows above it have already been stored.
    if (!ReadCell(grid_, 2, row, node->Length(), [&](double v) { node->SetLength(v); }))
      return false;
  }
  // The grid is redrawn so that positions follow the lengths just read.
  RefreshGrid();
  return true;
}

const char* TNodesForm::ShortMessage() const {
  return "The cumulative length of the segments\ris smaller then the length of the waterbody.";
}

void TNodesForm::Closing() {
  fe::TDitch& ditch = data_.Ditch();
  // When no main segment is marked for output, the last segment is marked.
  if (ditch.NodeCount() > 0 && ditch.OutputNodeCount() == 0)
    ditch.Node(ditch.NodeCount()).SetOutput(true);
}

// ---- the sediment layers ----

TSedimentNodesForm::TSedimentNodesForm(fe::TKirmelData& data, TGenerateNodesForm& generate,
                                       TScaleForm& scale, QWidget* parent)
    : TSegmentEditor(data, fe::TSegmentEditorKind::Sediment, generate, scale, parent) {
  setObjectName(QStringLiteral("SedimentNodesForm"));

  numCompartmentsEdit_ = new QLineEdit;
  numCompartmentsEdit_->setObjectName(QStringLiteral("NumCompartmentsEdit"));
  numCompartmentsEdit_->setMaximumWidth(80);
  // The top-layer count is committed through the same commits_ as the grid and the length field.
  commits_.Register(numCompartmentsEdit_, [this] { return NumCompartmentsEditExit(); });
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("No. of segments")));
  top->addWidget(numCompartmentsEdit_);
  top->addStretch(1);
  auto* topGroup = new QGroupBox(QStringLiteral("Top layer sediment for depth averaged concentration"));
  topGroup->setLayout(top);

  // The top-layer group is passed as the extra widget, so it sits below the grid; the grid has
  // seven columns.
  Build("Thickness", 7, topGroup);
  const char* headers[] = {"No.",          "Position (m)",   "Thickness (m)",      "Bulk density (kg/m3)",
                           "Porosity (-)", "Tortuosity (-)", "Mass ratio o.m. (-)"};
  for (int c = 0; c < 7; ++c) grid_->SetCell(c, 0, headers[c]);
  // Columns fit their contents, except the narrow fixed number column.
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  grid_->setColumnWidth(0, 35);
  resize(860, 520);
}

void TSedimentNodesForm::LoadGeometry() {
  TSegmentEditor::LoadGeometry();
  // Shows KTop alongside the inherited geometry.
  numCompartmentsEdit_->setText(QString::fromStdString(fe::IntToStr(data_.KTop())));
}

void TSedimentNodesForm::FillGrid() {
  const std::vector<fe::TSedimentNode*> nodes = SedimentNodes(data_.Sediment(), Mode());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const fe::TSedimentNode& n = *nodes[i];
    const int row = static_cast<int>(i) + 1;
    grid_->SetCell(0, row, fe::IntToStr(row));
    // Depths are shown to four decimals, for example "0.0000 - 0.0100".
    grid_->SetCell(1, row, F("%.4f", n.TopDepth()) + " - " + F("%.4f", n.BottomDepth()));
    grid_->SetCell(2, row, General(n.Length()));
    grid_->SetCell(3, row, General(n.BulkDensity()));
    grid_->SetCell(4, row, General(n.Porosity()));
    grid_->SetCell(5, row, General(n.Tortuosity()));
    grid_->SetCell(6, row, General(n.OrganicMatter()));
  }
  // The number of top layers means something only while there are layers.
  numCompartmentsEdit_->setEnabled(data_.Sediment().NodeCount() > 0);
}

bool TSedimentNodesForm::StrGridSegmentsExit() {
  const std::vector<fe::TSedimentNode*> nodes = SedimentNodes(data_.Sediment(), Mode());
  const int rows = std::min(static_cast<int>(nodes.size()), grid_->RowCount() - 1);
  for (int row = 1; row <= rows; ++row) {
    fe::TSedimentNode* n = nodes[static_cast<std::size_t>(row - 1)];
    // Five columns are read per row in order; the first refused value stops the loop.
    if (!ReadCell(grid_, 2, row, n->Length(), [&](double v) { n->SetLength(v); }) ||
        !ReadCell(grid_, 3, row, n->BulkDensity(), [&](double v) { n->SetBulkDensity(v); }) ||
        !ReadCell(grid_, 4, row, n->Porosity(), [&](double v) { n->SetPorosity(v); }) ||
        !ReadCell(grid_, 5, row, n->Tortuosity(), [&](double v) { n->SetTortuosity(v); }) ||
        !ReadCell(grid_, 6, row, n->OrganicMatter(), [&](double v) { n->SetOrganicMatter(v); }))
      return false;
  }
  RefreshGrid();
  return true;
}

const char* TSedimentNodesForm::ShortMessage() const {
  return "The cumulative thickness of the segments\ris smaller then the thickness of the sediment.";
}

bool TSedimentNodesForm::NumCompartmentsEditExit() {
  double value = 0;
  // An unreadable entry falls back to the current KTop as the default passed to GetEditFloat.
  if (!qt::GetEditFloat(numCompartmentsEdit_, value, data_.KTop())) return false;
  try {
    // The value is rounded half to even, so 2.5 gives 2 and 3.5 gives 4. Either refusal puts the
    // focus back in the field.
    data_.SetKTop(fe::RoundHalfEven(value));
  } catch (const fe::EIllegalValue&) {
    qt::ShowError("Illegal value");
    qt::FocusControl(numCompartmentsEdit_);
    return false;
  } catch (const fe::EOutOfRange& e) {
    qt::ShowError(Message(e));
    qt::FocusControl(numCompartmentsEdit_);
    return false;
  }
  return true;
}

}  // namespace kirmel::gui
