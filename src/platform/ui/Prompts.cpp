#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {

PromptHandler* gHandler = nullptr;
QString gAppTitle = QStringLiteral("Zefra");

QMessageBox::StandardButtons buttonsFor(int style)
{
    switch (style & 7) {
    case OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case YesNo: return QMessageBox::Yes | QMessageBox::No;
    case RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconFor(int style)
{
    switch (style & 0x70) {
    case Critical: return QMessageBox::Critical;
    case Question: return QMessageBox::Question;
    case Exclamation: return QMessageBox::Warning;
    case Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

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

// The real dialog, with the original's button order and default button.
MsgResult showRealBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(iconFor(style), title, prompt, buttonsFor(style), QApplication::activeWindow());
    const QList<QAbstractButton*> buttons = box.buttons();
    const int defaultIndex = (style & DefaultButton3) ? 2 : (style & DefaultButton2) ? 1 : 0;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(defaultIndex)));
    return resultFor(box.exec());
}

} // namespace

MsgResult msgBox(const QString& prompt, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? gAppTitle : title;
    if (gHandler)
        return gHandler->messageBox(prompt, style, shownTitle);
    return showRealBox(prompt, style, shownTitle);
}

void setPromptHandler(PromptHandler* handler) { gHandler = handler; }
PromptHandler* promptHandler() { return gHandler; }
QString applicationTitle() { return gAppTitle; }
void setApplicationTitle(const QString& title) { gAppTitle = title; }

} // namespace platform::ui
