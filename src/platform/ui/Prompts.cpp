/*
 * Asks the user for the program and turns the reply into the platform's own result types. The
 * message, input, file, folder and font prompts share one path: a program that is ending gets the
 * cautious or cancelled answer at once; otherwise held locks are checked, an
 * engine::WaitingForPerson lives until the reply is in, and gHandler answers if one is set, a Qt
 * dialog if not. beep() and openDocument() go straight to the handler or Qt. The handler, the
 * title and the count of open message boxes are plain globals without a mutex, so prompts belong
 * on the GUI thread, where Qt's widgets must run anyway.
 */
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/engine/Database.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EndSignals.h"
#include "platform/ui/HeldLock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TitleBar.h"
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace platform::ui {

namespace {

// Not owned. Null means real dialogs; the pointer is read anew by each prompt, so a handler must
// be uninstalled before it is destroyed.
PromptHandler* gHandler = nullptr;
QString gAppTitle;
// A count rather than a flag, because a second box can open while the first one's event loop or
// handler is still running.
int gMessageBoxesOpen = 0;

// The cases must match those of buttonOrder(): the dialog gets its buttons here, while the default
// button and the escape choice are worked out from that list. The default covers OKOnly and the
// two values of the mask, 6 and 7, that name no set.
QMessageBox::StandardButtons buttonsFor(int style)
{
    switch (buttonsOf(style)) {
    case OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case YesNo: return QMessageBox::Yes | QMessageBox::No;
    case RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

// The buttons of a set in the original's order, left to right.
QList<MsgResult> buttonOrder(int style)
{
    switch (buttonsOf(style)) {
    case OKCancel: return {OK, Cancel};
    case AbortRetryIgnore: return {Abort, Retry, Ignore};
    case YesNoCancel: return {Yes, No, Cancel};
    case YesNo: return {Yes, No};
    case RetryCancel: return {Retry, Cancel};
    default: return {OK};
    }
}

// The switch names every MsgResult without a default, so a compiler can warn when one is added;
// the return after it serves a number cast from outside the enum.
QMessageBox::StandardButton standardButton(MsgResult r)
{
    switch (r) {
    case OK: return QMessageBox::Ok;
    case Cancel: return QMessageBox::Cancel;
    case Abort: return QMessageBox::Abort;
    case Retry: return QMessageBox::Retry;
    case Ignore: return QMessageBox::Ignore;
    case Yes: return QMessageBox::Yes;
    case No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Icons are values, not single bits: Exclamation (48) equals Critical (16) plus Question (32). The
// masked part is therefore compared whole; a bit test would take an Exclamation for a Critical.
QMessageBox::Icon iconFor(int style)
{
    switch (iconOf(style)) {
    case Critical: return QMessageBox::Critical;
    case Question: return QMessageBox::Question;
    case Exclamation: return QMessageBox::Warning;
    case Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The way back from standardButton(). A value that is none of the seven buttons reads as Cancel.
MsgResult resultFor(int button)
{
    switch (button) {
    case QMessageBox::Ok: return OK;
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Abort: return Abort;
    case QMessageBox::Retry: return Retry;
    case QMessageBox::Ignore: return Ignore;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default: return Cancel;
    }
}

} // namespace

// The suffixes are matched against the file name alone and with case, so "data.lock" matches in
// any folder and "data.LOCK" does not. The registry store is matched by its absolute path instead,
// so a file of the same name in another folder stays visible. An empty store path matches nothing.
bool isPlatformWorkFile(const QString& path)
{
    static const QStringList kWorkSuffixes{QStringLiteral(".lock"), QStringLiteral(".part"), QStringLiteral("-journal"),
                                           QStringLiteral("-wal"), QStringLiteral("-shm")};
    const QString name = QFileInfo(path).fileName();
    if (std::any_of(kWorkSuffixes.begin(), kWorkSuffixes.end(), [&](const QString& s) { return name.endsWith(s); }))
        return true;
    const QString store = registry::storePath();
    return !store.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(store).absoluteFilePath();
}

int titleBarWidth(const QString& title)
{
    // The title's text in the larger of the window title font and the program's font, and room
    // for the title bar's icon and buttons.
    const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const QFontMetrics appFont(QApplication::font());
    const int text = std::max(titleFont.horizontalAdvance(title), appFont.horizontalAdvance(title));
    const int button = std::max(titleFont.height(), QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // With a text 200 pixels wide and a button 30 high this gives 200 + 4 * 30 + 48 = 368.
    return text + 4 * button + 48;
}

namespace {

// The real dialog, with the original's button order and default button.
MsgResult showRealBox(const QString& prompt, int style, const QString& title)
{
    // Declared before the box, so it is destroyed after the box is gone.
    const ActivationReturn back;
    QMessageBox box(iconFor(style), title, prompt, buttonsFor(style), QApplication::activeWindow());
    const QList<MsgResult> order = buttonOrder(style);
    // The index counts along buttonOrder(). YesNo | Exclamation | DefaultButton2 is 4 + 48 + 256 =
    // 308, which gives index 1, the No button. An index beyond the set, such as DefaultButton3
    // with YesNo, sets no default and leaves the choice to Qt.
    const int defaultIndex = (style & DefaultButton3) ? 2 : (style & DefaultButton2) ? 1 : 0;
    if (defaultIndex < order.size())
        box.setDefaultButton(standardButton(order.at(defaultIndex)));
    // The close box and Escape answer Cancel only where there is one; an OK box answers OK.
    if (styleHasButton(style, Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (order.size() == 1)
        box.setEscapeButton(QMessageBox::Ok);
    // The box sizes itself to its text; a short text with a long title would cut the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return resultFor(box.exec());
}

// "Access|MSAccess.exe|All|*.*" becomes "Access (MSAccess.exe);;All (*.*)".
QStringList qtFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Parts are taken in pairs, and a last description without a pattern is dropped. An empty
    // filter splits into one empty part and so yields no entry. Qt separates patterns by spaces:
    // "Images|*.bmp;*.jpg" becomes "Images (*.bmp *.jpg)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        out << parts[i].trimmed() + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

// Leaves the platform's own files out of a file dialog's folder view.
class WorkFileHider : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The row and parent belong to the source model, not to the filtered view. Folders stay
    // whatever their name, so that the user can still walk into them. With any other kind of
    // source model nothing is hidden.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QModelIndex at = files->index(row, 0, parent);
        return files->isDir(at) || !isPlatformWorkFile(files->filePath(at));
    }
};

// The detail view's Size, Type and Date Modified columns take the width their texts need and the
// name column the rest, in a dialog wide enough for all of them on small screens too.
void fitFileDialog(QFileDialog& dialog)
{
    // "treeView" is the object name inside Qt's own dialog. If it isn't found, the columns keep
    // Qt's widths and only the size below is set.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        // Switched off so that the last column keeps to its contents and the name column alone
        // takes the spare width.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    const QScreen* screen = QApplication::activeWindow() ? QApplication::activeWindow()->screen() : QApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int em = dialog.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const QSize wanted(std::max(dialog.sizeHint().width(), 70 * em), std::max(dialog.sizeHint().height(), 32 * em));
    // The limit of nine tenths of the screen wins over the wanted size. With an M 12 pixels wide
    // the dialog wants at least 70 * 12 = 840 pixels, but on a screen with 800 available it gets
    // 720.
    dialog.resize(std::min(wanted.width(), room.width() * 9 / 10), std::min(wanted.height(), room.height() * 9 / 10));
}

// The dialog is Qt's own (a native one would take no proxy), so every desktop hides the same files.
std::optional<QString> runFileDialog(const FileOpenRequest& request, bool save)
{
    const QStringList filters = qtFilters(request.filter);
    const ActivationReturn back;
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDir, filters.join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The file type list shows each description as the caller wrote it: descriptions such as
    // "XML Files (*.xml)" already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The dialog is the proxy's parent and deletes it. It also sets its own file system model as
    // the proxy's source, which the cast in filterAcceptsRow() relies on.
    dialog.setProxyModel(new WorkFileHider(&dialog));
    // Comes after the proxy is set, because the header's columns come from the model the view
    // shows.
    fitFileDialog(dialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question goes through the prompt seam, so the dialog asks none itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The index counts description and pattern pairs from 1: with
        // "Access|MSAccess.exe|All|*.*", 2 selects All. An index out of range leaves Qt's own
        // selection. Saving does not use filterIndex.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool styleHasButton(int style, MsgResult button) { return buttonOrder(style).contains(button); }

// The loop's order is the order of preference: YesNoCancel gives Cancel, YesNo gives No,
// AbortRetryIgnore gives Abort. Only a set with none of the three, the single OK, reaches the last
// line.
MsgResult safeAnswer(int style)
{
    const QList<MsgResult> order = buttonOrder(style);
    for (MsgResult r : {Cancel, No, Abort})
        if (order.contains(r))
            return r;
    return OK;
}

QString buttonName(MsgResult button)
{
    switch (button) {
    case OK: return QStringLiteral("OK");
    case Cancel: return QStringLiteral("Cancel");
    case Abort: return QStringLiteral("Abort");
    case Retry: return QStringLiteral("Retry");
    case Ignore: return QStringLiteral("Ignore");
    case Yes: return QStringLiteral("Yes");
    case No: return QStringLiteral("No");
    }
    return QString();
}

// Compares with what buttonName() returns, so the two directions can't drift apart. Spaces around
// the name are ignored: " cancel " gives Cancel. An empty or unknown name gives nullopt.
std::optional<MsgResult> buttonFromName(const QString& name)
{
    for (MsgResult r : {OK, Cancel, Abort, Retry, Ignore, Yes, No})
        if (buttonName(r).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

// Numbers that name no set read as "OKOnly", in step with buttonOrder(), which gives them a single
// OK.
QString buttonSetName(int style)
{
    switch (buttonsOf(style)) {
    case OKCancel: return QStringLiteral("OKCancel");
    case AbortRetryIgnore: return QStringLiteral("AbortRetryIgnore");
    case YesNoCancel: return QStringLiteral("YesNoCancel");
    case YesNo: return QStringLiteral("YesNo");
    case RetryCancel: return QStringLiteral("RetryCancel");
    default: return QStringLiteral("OKOnly");
    }
}

QString iconName(int style)
{
    switch (iconOf(style)) {
    case Critical: return QStringLiteral("Critical");
    case Question: return QStringLiteral("Question");
    case Exclamation: return QStringLiteral("Exclamation");
    case Information: return QStringLiteral("Information");
    default: return QString();
    }
}

// A nullopt from openFile() or chooseFont() becomes a cancelled result in showOpen(), showSave()
// or showFont(), with kCancelError if the request asked for it.
std::optional<QString> PromptHandler::inputBox(const QString&, const QString&, const QString&) { return std::nullopt; }
std::optional<QString> PromptHandler::openFile(const FileOpenRequest&) { return std::nullopt; }
std::optional<QString> PromptHandler::chooseFolder(const QString&, const QString&) { return std::nullopt; }
bool PromptHandler::openDocument(const QString&) { return false; }
std::optional<FontChoice> PromptHandler::chooseFont(const FontRequest&) { return std::nullopt; }

// A deferred notice returns OK before anyone has seen it, so callers can't take that OK as proof
// of reading. The deferred call holds copies of the prompt and title, since the caller's strings
// may be gone by then, and it enters here again, so the end request is tested afresh. Sets with a
// choice are never deferred, because their caller needs the real answer.
MsgResult msgBox(const QString& prompt, int style, const QString& title)
{
    // The program is ending: nobody is asked anything, the cautious answer is taken.
    if (runtime::gbEnd_Requested())
        return safeAnswer(style);
    // A notice needs no answer: under a held lock it waits for the end of the transaction instead.
    if (buttonsOf(style) == OKOnly && deferWhileLockHeld([prompt, style, title] { msgBox(prompt, style, title); }))
        return OK;
    // Settled before the handler is asked, so a recorder gets the same title a real box would
    // show.
    const QString shownTitle = titleBarText(title.isEmpty() ? applicationTitle() : title);
    checkNoLockHeld(QStringLiteral("The message box \"%1\" (%2)").arg(shownTitle, prompt.left(80)));
    const engine::WaitingForPerson waiting;
    // Raised for handlers as well as real boxes, and put back on every way out, including an
    // exception. Nested boxes restore in reverse order, so the count returns to 0 only after the
    // outermost one.
    const QScopedValueRollback open(gMessageBoxesOpen, gMessageBoxesOpen + 1);
    if (gHandler)
        return gHandler->messageBox(prompt, style, shownTitle);
    return showRealBox(prompt, style, shownTitle);
}

// Counts msgBox() only: an input box, file, folder or font dialog doesn't make this true, though
// the overwrite question of showSave() does.
bool messageBoxOpen() { return gMessageBoxesOpen > 0; }

void beep()
{
    if (gHandler)
        gHandler->beep();
    else
        QApplication::beep();
}

// An OK with an empty field returns an empty string, not nullopt; callers must keep the two apart,
// as only nullopt means cancelled.
std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    if (runtime::gbEnd_Requested())
        return std::nullopt;
    const QString shownTitle = titleBarText(title.isEmpty() ? applicationTitle() : title);
    checkNoLockHeld(QStringLiteral("The input box \"%1\"").arg(shownTitle));
    const engine::WaitingForPerson waiting;
    if (gHandler)
        return gHandler->inputBox(prompt, shownTitle, defaultText);
    const ActivationReturn back;
    // The text alone can't tell a cancelled box from an emptied field, so this flag decides.
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), shownTitle, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

FileDialogResult showOpen(const FileOpenRequest& request)
{
    if (runtime::gbEnd_Requested())
        return {QString(), request.cancelError ? kCancelError : 0};
    checkNoLockHeld(QStringLiteral("The file dialog \"%1\"").arg(request.title));
    const engine::WaitingForPerson waiting;
    std::optional<QString> path;
    if (gHandler) {
        path = gHandler->openFile(request);
    } else {
        path = runFileDialog(request, false);
    }
    // An empty path from a handler counts as cancelled too, so a result with a path always has
    // error 0.
    if (path && !path->isEmpty())
        return {*path, 0};
    return {QString(), request.cancelError ? kCancelError : 0};
}

// Each pass asks for a file with the same request. It ends with a cancelled dialog, a file that
// needs no question, or a Yes. A script for a refused overwrite therefore needs a file, a No, and
// then another file or a cancel.
FileDialogResult showSave(const FileOpenRequest& request)
{
    if (runtime::gbEnd_Requested())
        return {QString(), request.cancelError ? kCancelError : 0};
    checkNoLockHeld(QStringLiteral("The file dialog \"%1\"").arg(request.title));
    const engine::WaitingForPerson waiting;
    for (;;) {
        std::optional<QString> path;
        if (gHandler) {
            // The request is const, so the save mark goes on a copy. openFile() serves both
            // dialogs, and this flag is how a handler tells them apart: a request with
            // kFileOverwritePrompt arrives with flags 0x40000002.
            FileOpenRequest marked = request;
            marked.flags |= kFileSaveDialog;
            path = gHandler->openFile(marked);
        } else {
            path = runFileDialog(request, true);
        }
        if (!path || path->isEmpty())
            return {QString(), request.cancelError ? kCancelError : 0};
        // The file is looked up only when the flag is set, and the question is asked only when the
        // file exists. Any answer but Yes starts the next pass.
        if ((request.flags & kFileOverwritePrompt) && QFileInfo::exists(*path) &&
            msgBox(QFileInfo(*path).fileName() + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                   YesNo | Exclamation, QStringLiteral("Confirm Save As")) != Yes)
            continue;
        return {*path, 0};
    }
}

// Cancelling is reported by nullopt alone; there is no error number here. A handler's answer is
// passed on as it is, while Qt's empty path is turned into nullopt below.
std::optional<QString> browseForFolder(const QString& title, const QString& initialDir)
{
    if (runtime::gbEnd_Requested())
        return std::nullopt;
    checkNoLockHeld(QStringLiteral("The folder dialog \"%1\"").arg(title));
    const engine::WaitingForPerson waiting;
    if (gHandler)
        return gHandler->chooseFolder(title, initialDir);
    const ActivationReturn back;
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// Asks no question, so it neither tests for the end request nor checks for held locks. A true from
// Qt says the desktop took the request, not that the file was shown.
bool openDocument(const QString& file)
{
    if (gHandler)
        return gHandler->openDocument(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

FontDialogResult showFont(const FontRequest& request)
{
    if (runtime::gbEnd_Requested())
        return {std::nullopt, request.cancelError ? kCancelError : 0};
    checkNoLockHeld(QStringLiteral("The font dialog \"%1\"").arg(request.title));
    const engine::WaitingForPerson waiting;
    std::optional<FontChoice> font;
    if (gHandler) {
        font = gHandler->chooseFont(request);
    } else {
        QFont initial(request.initial.name);
        // A size of 0, the default of FontChoice, keeps the point size QFont starts with;
        // setPointSizeF() accepts only sizes above zero.
        if (request.initial.size > 0)
            initial.setPointSizeF(request.initial.size);
        initial.setBold(request.initial.bold);
        initial.setItalic(request.initial.italic);
        const ActivationReturn back;
        // getFont() returns a font even when cancelled, the initial one, so only this flag shows
        // whether the user chose it.
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), request.title);
        if (ok)
            font = FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic()};
    }
    // A choice without a font name counts as cancelled, as an empty path does in showOpen().
    if (font && !font->name.isEmpty())
        return {font, 0};
    return {std::nullopt, request.cancelError ? kCancelError : 0};
}

void setPromptHandler(PromptHandler* handler) { gHandler = handler; }
PromptHandler* promptHandler() { return gHandler; }
// Worked out at each call, so a new title shows from the next prompt on, and setting an empty one
// brings back the application's name.
QString applicationTitle() { return gAppTitle.isEmpty() ? QCoreApplication::applicationName() : gAppTitle; }
void setApplicationTitle(const QString& title) { gAppTitle = title; }

} // namespace platform::ui
