/*
 * Shows a listing file in a modal, read-only window and removes the file afterwards. load() reads
 * the file once and keeps it twice: the raw bytes in mBytes, which Save As writes out, and the
 * decoded text in the text box, which Print uses. gNotepad_ShowThenDelete runs the sequence of
 * creating, showing and disposing of the window and then deleting the file. Whatever the user
 * wants to keep must therefore be saved or printed while the window is open.
 */
#include "foundation/frmNotepad.h"

#include "foundation/FormHelpers.h"
#include "foundation/ReportsInterface.h"
#include "platform/engine/SavedFile.h"
#include "platform/reports/ReportOutput.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStringDecoder>

namespace zefra {

namespace rpt = platform::reports;
namespace rt = platform::runtime;
namespace ui = platform::ui;

// Builds the controls only. The path is kept for load() and gives the title, but the file itself
// is not read here.
frmNotepad::frmNotepad(const QString& path, QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent), msPath(path)
{
    setObjectName(QStringLiteral("frmNotepad"));
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Notepad"));
    setClientTwips(9600, 6600);
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping; with the fixed-pitch font this keeps the
    // columns of a listing aligned.
    txtText->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    placeTwips(txtText, 60, 60, 9480, 5880);
    // The three buttons share top, width and height, so only the left edge varies. They step by
    // 1440 twips, 1380 of width and a gap of 60; the last one ends at 8160 + 1380 = 9540, flush
    // with the text box (60 + 9480).
    const auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        placeTwips(b, left, 6060, 1380, 435);
        return b;
    };
    cmdSaveAs = button("cmdSaveAs", QStringLiteral("Save &As..."), 5280);
    cmdPrint = button("cmdPrint", QStringLiteral("&Print"), 6720);
    cmdClose = button("cmdClose", QStringLiteral("Close"), 8160);
    connect(cmdSaveAs, &QPushButton::clicked, this, &frmNotepad::mSaveAs);
    connect(cmdPrint, &QPushButton::clicked, this, &frmNotepad::mPrint);
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    gCenterForm(this);
}

// Returns false after telling the user why the file could not be opened; mBytes and the text box
// then stay empty.
bool frmNotepad::load()
{
    QFile file(msPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::msgBox(QStringLiteral("The file %1 could not be read: %2").arg(msPath, file.errorString()), ui::OKOnly);
        return false;
    }
    mBytes = file.readAll();
    QStringDecoder decoder("windows-1252");
    txtText->setPlainText(decoder(mBytes));
    return true;
}

void frmNotepad::mSaveAs()
{
    const QFileInfo shown(msPath);
    // The suggested name drops only the last suffix: list.a.txt is offered as "list.a copy.txt" in
    // the same folder.
    const ui::FileDialogResult chosen = ui::showSave(
        {.title = QStringLiteral("Save As"),
         .initialDir = shown.dir().filePath(shown.completeBaseName() + QStringLiteral(" copy.txt")),
         .filter = QStringLiteral("Text Documents (*.txt)|*.txt|All Files (*.*)|*.*"),
         .flags = ui::kFileOverwritePrompt});
    if (chosen.path.isEmpty())
        return;
    // This file goes when the window closes: a copy kept under its own name would go with it.
    if (QFileInfo(chosen.path).absoluteFilePath() == shown.absoluteFilePath()) {
        ui::msgBox(QStringLiteral("%1 is deleted when this window is closed. Please save the copy under another name "
                                  "or in another folder.").arg(QDir::toNativeSeparators(chosen.path)),
                   ui::OKOnly | ui::Exclamation, QStringLiteral("Save As"));
        return;
    }
    // An empty text means success for both open() and commit(). After a short write the device's
    // error is taken and commit() is not called, so an incomplete copy is never committed.
    platform::engine::SavedFile copy(chosen.path);
    QString why = copy.open();
    if (why.isEmpty())
        why = copy.device().write(mBytes) != mBytes.size() ? copy.device().errorString() : copy.commit();
    if (!why.isEmpty())
        ui::msgBox(QStringLiteral("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(chosen.path), why),
                   ui::OKOnly | ui::Critical, QStringLiteral("Save As"));
}

void frmNotepad::mPrint()
{
    const QFileInfo shown(msPath);
    const rpt::ReportDocument doc = rpt::textDocument(shown.fileName(), txtText->toPlainText(), rt::Clock::today());
    // With at least one printer present, a failed print is reported and ends here; the PDF is not
    // tried as a second way.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        QPrinter printer;
        if (!rpt::printDocument(doc, printer))
            ui::msgBox(QStringLiteral("The listing could not be sent to the printer."), ui::OKOnly | ui::Critical);
        return;
    }
    // Without a printer it goes where the reports go, as a PDF file.
    const QString folder = gsReports_PdfOutputFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui::msgBox(QStringLiteral("No printer is defined for this computer. Use Save As... to keep the listing."),
                   ui::OKOnly | ui::Exclamation);
        return;
    }
    // The time stamp keeps successive prints of one listing apart: list.txt printed at 14:07:09
    // becomes list_, eight date digits, then _140709.pdf.
    const QString pdf = QDir(folder).filePath(shown.completeBaseName() +
                                              rt::Clock::now().toString(QStringLiteral("_yyyyMMdd_HHmmss")) +
                                              QStringLiteral(".pdf"));
    QString error;
    if (!rpt::writePdf(doc, pdf, &error)) {
        ui::msgBox(QStringLiteral("The listing could not be written to '%1': %2").arg(QDir::toNativeSeparators(pdf), error),
                   ui::OKOnly | ui::Critical);
        return;
    }
    // The document is opened only after a Yes. The second message appears only if that opening
    // fails, and names the file again so the user can find it.
    if (ui::msgBox(QStringLiteral("No printer is installed: the listing was written to\n%1\n\nOpen it now?")
                       .arg(QDir::toNativeSeparators(pdf)),
                   ui::YesNo | ui::Information) == ui::Yes &&
        !ui::openDocument(pdf))
        ui::msgBox(QStringLiteral("No program to show PDF files is set up on this computer. The listing stays in\n%1")
                       .arg(QDir::toNativeSeparators(pdf)),
                   ui::OKOnly | ui::Exclamation);
}

void gNotepad_ShowThenDelete(const QString& path)
{
    auto* window = new frmNotepad(path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window deletes itself on close, so a plain pointer could dangle after showModal; the
    // QPointer turns null instead.
    const QPointer<frmNotepad> guard(window);
    ui::showModal(window);
    // Closed by its button or close box it is gone already.
    if (guard)
        ui::unloadForm(guard);
    // Comes last, because Save As compares with this path and the file must outlive the window. It
    // runs even when load() failed.
    QFile::remove(path);
}

} // namespace zefra
