/*
 * Routes every dialog of the front end through one replaceable Dialogs object. That object is held
 * in a function-local static and created as TQtDialogs on the first TheDialogs call, unless
 * InstallDialogs has put another one there first. TQtDialogs builds modal Qt boxes and choosers
 * over the active window, converting carriage-return line separators and pipe-separated filters
 * into Qt's forms. TScriptedDialogs instead appends a TDialogRecord for each call. For each dialog
 * that returns a choice, it pops the front of its answer queue through Take, so answers must be
 * queued in the order the dialogs will be raised.
 */
#include "frontend/qt/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "frontend/qt/Print.h"
#include "frontend/qt/SaveFolderDialog.h"

namespace kirmel::qt {
namespace {

// The one slot behind TheDialogs and InstallDialogs. As a function-local static it is constructed
// on the first call, whatever the order of static initialisation elsewhere; it stays empty until
// one of those two fills it.
std::unique_ptr<Dialogs>& Installed() {
  static std::unique_ptr<Dialogs> dialogs;
  return dialogs;
}

// QApplication::activeWindow is null when no window of the application is active, and the dialogs
// are then created without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// Lines of a message are separated by carriage returns; a message box shows
// each as a line break.
QString MessageText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // The pair must be replaced before single carriage returns, or "a\r\nb" would become "a\n\nb"
  // with an empty line instead of "a\nb".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

int MessageBox(QMessageBox::Icon icon, const char* title, const std::string& text,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  // The title is read as Latin-1, since every caller here passes a literal. exec returns the
  // StandardButton that closed the box, which the callers compare with the button they want.
  QMessageBox box(icon, QString::fromLatin1(title), MessageText(text), buttons, DialogParent());
  box.setDefaultButton(defaultButton);
  return box.exec();
}

// "Text (*.a)|*.a|All files (*.*)|*.*" -> "Text (*.a);;All files (*)".
QString QtFilter(const std::string& filter) {
  // The parts alternate description and pattern: "Text (*.a)|*.a|All files (*.*)|*.*" splits into
  // four parts, giving two filters. A trailing description without a pattern fails i + 1 < size
  // and is dropped, and an empty filter yields an empty string.
  QStringList parts = QString::fromStdString(filter).split(QChar('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString pattern = parts[i + 1];
    pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    // The pipe form separates several patterns of one filter with ';', while Qt wants spaces, so
    // "*.bmp;*.dib" becomes "*.bmp *.dib".
    pattern.replace(QChar(';'), QChar(' '));
    description.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    // Qt takes a filter's patterns from its parentheses, so a bare description gets its pattern
    // appended: "Bitmaps" with "*.bmp" becomes "Bitmaps (*.bmp)". A description that already has
    // parentheses is kept as written.
    if (!description.contains(QChar('('))) description += " (" + pattern + ")";
    out << description;
  }
  return out.join(QStringLiteral(";;"));
}

std::optional<std::string> RunFileDialog(const TFileDialogOptions& options, bool save) {
  QFileDialog dialog(DialogParent(), QString::fromStdString(options.Title),
                     QString::fromStdString(options.StartDir), QtFilter(options.Filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // ExistingFile lets an open accept only a file that exists, while AnyFile lets a save name a new
  // one.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!options.DefaultExtension.empty())
    dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExtension));
  // Qt's own overwrite question is switched off unless AskOverwrite asks for it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.AskOverwrite);
  // The suggested FileName is used only when saving; an open starts with no name selected.
  if (save && !options.FileName.empty())
    dialog.selectFile(QString::fromStdString(options.FileName));
  // A cancel, and an accepted dialog with no selection, both give nothing. Otherwise the first
  // selected path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

// Default failure handler of TScriptedDialogs. It writes the message to stderr and aborts, so a
// test stops at the unscripted dialog instead of going on with a cancelled answer.
void AbortOnFailure(const std::string& what) {
  std::fprintf(stderr, "Unscripted dialog: %s\n", what.c_str());
  std::abort();
}

}  // namespace

// A reference taken here goes on referring to the old service after InstallDialogs, and that
// object lives only as long as whoever holds the unique_ptr that InstallDialogs returned.
Dialogs& TheDialogs() {
  if (!Installed()) Installed() = std::make_unique<TQtDialogs>();
  return *Installed();
}

// Installing nullptr empties the slot, so the next TheDialogs call creates a fresh TQtDialogs. The
// returned pointer is null when no service was ever created.
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs) {
  std::unique_ptr<Dialogs> old = std::move(Installed());
  Installed() = std::move(dialogs);
  return old;
}

// Used to build Take's failure messages. "dialog" is reached only for a value outside the listed
// enumerators.
const char* DialogKindName(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Error: return "error";
    case TDialogKind::Information: return "information";
    case TDialogKind::Confirm: return "Yes/No question";
    case TDialogKind::Question: return "OK/Cancel question";
    case TDialogKind::FolderBrowser: return "folder browser";
    case TDialogKind::OpenFile: return "open-file chooser";
    case TDialogKind::SaveFile: return "save-file chooser";
    case TDialogKind::PrinterSetup: return "printer set-up";
    case TDialogKind::SaveFolder: return "save-folder chooser";
    case TDialogKind::YesNoCancel: return "Yes/No/Cancel question";
  }
  return "dialog";
}

// ---- Qt ----

void TQtDialogs::Error(const std::string& text) {
  MessageBox(QMessageBox::Critical, "Error", text, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtDialogs::Information(const std::string& text) {
  MessageBox(QMessageBox::Information, "Information", text, QMessageBox::Ok, QMessageBox::Ok);
}

// Only Yes gives true; No, or any other result from exec, gives false.
bool TQtDialogs::Confirm(const std::string& text) {
  return MessageBox(QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes) == QMessageBox::Yes;
}

// Shares the "Confirm" title with Confirm, but offers OK and Cancel, matching
// TDialogKind::Question.
bool TQtDialogs::Question(const std::string& text) {
  return MessageBox(QMessageBox::Question, "Confirm", text, QMessageBox::Ok | QMessageBox::Cancel,
                    QMessageBox::Ok) == QMessageBox::Ok;
}

std::optional<std::string> TQtDialogs::BrowseFolder(const std::string& title,
                                                    const std::string& startDir,
                                                    bool mayCreateFolders) {
  QFileDialog dialog(DialogParent(), QString::fromStdString(title),
                     QString::fromStdString(startDir));
  // Directory mode together with ShowDirsOnly lists only folders and returns the chosen folder's
  // path.
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // Read-only: no new folder, no renaming or deleting in the browser.
  dialog.setOption(QFileDialog::ReadOnly, !mayCreateFolders);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> TQtDialogs::OpenFile(const TFileDialogOptions& options) {
  return RunFileDialog(options, false);
}

std::optional<std::string> TQtDialogs::SaveFile(const TFileDialogOptions& options) {
  return RunFileDialog(options, true);
}

// The dialog edits the shared printer in place, so accepted changes stay on ThePrinter for later
// printing. The return value says only whether the dialog was accepted.
bool TQtDialogs::PrinterSetup() {
  QPageSetupDialog dialog(&ThePrinter(), DialogParent());
  // Without a system printer, the page layout set here is the one PDF output gets, and the title
  // says so.
  if (!PrinterInstalled()) dialog.setWindowTitle(QStringLiteral("Page setup of PDF files"));
  return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> TQtDialogs::ChooseSaveFolder(const std::string& title,
                                                        const std::string& parentDir,
                                                        const std::string& name,
                                                        const TFolderCheck& check) {
  // TSaveFolderDialog receives the check and handles refused names itself, so only an accepted
  // path or nothing comes back.
  TSaveFolderDialog dialog(QString::fromStdString(title), parentDir, name, DialogParent());
  dialog.SetCheck(check);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Path();
}

TChoice TQtDialogs::YesNoCancel(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), MessageText(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, DialogParent());
  box.setDefaultButton(QMessageBox::Yes);
  // Makes Esc and closing the box report Cancel. The default branch below maps any other result to
  // Cancel as well.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return TChoice::Yes;
    case QMessageBox::No: return TChoice::No;
    default: return TChoice::Cancel;
  }
}

// ---- scripted ----

TScriptedDialogs::TScriptedDialogs() : onFailure_(AbortOnFailure) {}

// Each Answer method appends to the back of the queue and returns *this, so answers chain, e.g.
// AnswerConfirm(true).AnswerSaveFile("/d/f").
TScriptedDialogs& TScriptedDialogs::AnswerConfirm(bool yes) {
  answers_.push_back({TDialogKind::Confirm, yes, std::nullopt});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerQuestion(bool ok) {
  answers_.push_back({TDialogKind::Question, ok, std::nullopt});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerFolder(std::optional<std::string> dir) {
  // For choosers, Yes records whether a path was given, and nullopt scripts a cancel.
  answers_.push_back({TDialogKind::FolderBrowser, dir.has_value(), std::move(dir)});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerOpenFile(std::optional<std::string> file) {
  answers_.push_back({TDialogKind::OpenFile, file.has_value(), std::move(file)});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerSaveFile(std::optional<std::string> file) {
  answers_.push_back({TDialogKind::SaveFile, file.has_value(), std::move(file)});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerPrinterSetup(bool ok) {
  answers_.push_back({TDialogKind::PrinterSetup, ok, std::nullopt});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerSaveFolder(std::optional<std::string> dir) {
  answers_.push_back({TDialogKind::SaveFolder, dir.has_value(), std::move(dir)});
  return *this;
}
TScriptedDialogs& TScriptedDialogs::AnswerYesNoCancel(TChoice choice) {
  // Yes is true only for TChoice::Yes; YesNoCancel reads the three-way Choice instead.
  answers_.push_back({TDialogKind::YesNoCancel, choice == TChoice::Yes, std::nullopt, choice});
  return *this;
}

// Filters the records in call order; Infos does the same for Information dialogs.
std::vector<std::string> TScriptedDialogs::Errors() const {
  std::vector<std::string> out;
  for (const TDialogRecord& r : records_)
    if (r.Kind == TDialogKind::Error) out.push_back(r.Text);
  return out;
}

std::vector<std::string> TScriptedDialogs::Infos() const {
  std::vector<std::string> out;
  for (const TDialogRecord& r : records_)
    if (r.Kind == TDialogKind::Information) out.push_back(r.Text);
  return out;
}

// An answer is consumed only when the front of the queue is for this kind. On a mismatch the queue
// is left untouched, and the message reads, for example: Yes/No question "Delete?" came while the
// next scripted answer is for a save-file chooser.
TScriptedDialogs::TAnswer TScriptedDialogs::Take(TDialogKind kind, const std::string& what) {
  if (!answers_.empty() && answers_.front().Kind == kind) {
    TAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::string message = std::string(DialogKindName(kind)) + " \"" + what + "\" came ";
  message += answers_.empty() ? std::string("with no answer scripted")
                              : std::string("while the next scripted answer is for a ") +
                                    DialogKindName(answers_.front().Kind);
  // In strict mode with an empty handler, nothing is reported, but the dialog is still answered as
  // cancelled below.
  if (strict_) {
    if (onFailure_) onFailure_(message);
  } else {
    std::fprintf(stderr, "%s; answered as cancelled\n", message.c_str());
  }
  // A cancelling answer: Yes false, no Path, and Choice left at its default Cancel.
  return {kind, false, std::nullopt};
}

void TScriptedDialogs::Error(const std::string& text) {
  // Error and Information only record, and never consume a queued answer.
  records_.push_back({TDialogKind::Error, "Error", text});
}

void TScriptedDialogs::Information(const std::string& text) {
  records_.push_back({TDialogKind::Information, "Information", text});
}

bool TScriptedDialogs::Confirm(const std::string& text) {
  // The record is pushed before Take, so a dialog that fails to find its answer still appears in
  // Records.
  records_.push_back({TDialogKind::Confirm, "Confirm", text});
  return Take(TDialogKind::Confirm, text).Yes;
}

bool TScriptedDialogs::Question(const std::string& text) {
  records_.push_back({TDialogKind::Question, "Confirm", text});
  return Take(TDialogKind::Question, text).Yes;
}

std::optional<std::string> TScriptedDialogs::BrowseFolder(const std::string& title,
                                                          const std::string& startDir,
                                                          bool mayCreateFolders) {
  // For choosers, the record's Text field holds the start directory.
  records_.push_back({TDialogKind::FolderBrowser, title, startDir, mayCreateFolders});
  return Take(TDialogKind::FolderBrowser, title).Path;
}

std::optional<std::string> TScriptedDialogs::OpenFile(const TFileDialogOptions& options) {
  records_.push_back({TDialogKind::OpenFile, options.Title, options.StartDir});
  return Take(TDialogKind::OpenFile, options.Title).Path;
}

std::optional<std::string> TScriptedDialogs::SaveFile(const TFileDialogOptions& options) {
  // The suggested file name goes into the record's Name, with MayCreateFolders false.
  records_.push_back(
      {TDialogKind::SaveFile, options.Title, options.StartDir, false, options.FileName});
  return Take(TDialogKind::SaveFile, options.Title).Path;
}

bool TScriptedDialogs::PrinterSetup() {
  records_.push_back({TDialogKind::PrinterSetup, "Printer setup", ""});
  return Take(TDialogKind::PrinterSetup, "Printer setup").Yes;
}

std::optional<std::string> TScriptedDialogs::ChooseSaveFolder(const std::string& title,
                                                              const std::string& parentDir,
                                                              const std::string& name,
                                                              const TFolderCheck& check) {
  // Each pass records the chooser with the name it would show, then takes an answer. A cancel, a
  // failed Take (which has no Path), or an empty check result returns that answer. A refused path
  // records an Error and repeats with the typed name: with parentDir "/r", a refused "/r/a b"
  // shows "a b" next time, and a path outside "/r/" is shown whole.
  std::string shown = name;
  for (;;) {
    records_.push_back({TDialogKind::SaveFolder, title, parentDir, false, shown});
    std::optional<std::string> path = Take(TDialogKind::SaveFolder, title).Path;
    const std::string problem = path && check ? check(*path) : std::string();
    if (problem.empty()) return path;
    Error(problem);
    // The chooser keeps what was typed after its folder.
    shown = path->starts_with(parentDir + "/") ? path->substr(parentDir.size() + 1) : *path;
  }
}

TChoice TScriptedDialogs::YesNoCancel(const std::string& text) {
  records_.push_back({TDialogKind::YesNoCancel, "Confirm", text});
  // A failed Take gives TChoice::Cancel.
  return Take(TDialogKind::YesNoCancel, text).Choice;
}

}  // namespace kirmel::qt
