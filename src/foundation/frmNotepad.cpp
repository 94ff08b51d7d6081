#include "foundation/frmNotepad.h"

#include "foundation/FormHelpers.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>

namespace zefra {

namespace ui = platform::ui;

frmNotepad::frmNotepad(const QString& path, QWidget* parent) : ShellDialog(parent), msPath(path)
{
    setObjectName(QStringLiteral("frmNotepad"));
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Notepad"));
    setClientTwips(9600, 6600);
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setReadOnly(true);
    txtText->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    placeTwips(txtText, 60, 60, 9480, 5880);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    placeTwips(cmdClose, 8160, 6060, 1380, 435);
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    gCenterForm(this);
}

bool frmNotepad::load()
{
    QFile file(msPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::msgBox(QStringLiteral("The file %1 could not be read: %2").arg(msPath, file.errorString()), ui::OKOnly);
        return false;
    }
    QStringDecoder decoder("windows-1252");
    txtText->setPlainText(decoder(file.readAll()));
    return true;
}

void gNotepad_ShowThenDelete(const QString& path)
{
    auto* window = new frmNotepad(path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<frmNotepad> guard(window);
    ui::showModal(window);
    // Closed by its button or close box it is gone already.
    if (guard)
        ui::unloadForm(guard);
    QFile::remove(path);
}

} // namespace zefra
