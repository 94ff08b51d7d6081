#pragma once

#include <QString>

namespace platform::ui {

// Button sets, icons and default button, combined as the original message box style numbers.
enum MsgStyle : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

enum MsgResult : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Every message box of the program goes through here. An empty title shows the application title.
MsgResult msgBox(const QString& prompt, int style = OKOnly, const QString& title = QString());

// Where prompts go: the program shows real dialogs, a test installs a recorder that answers from a queue.
class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual MsgResult messageBox(const QString& prompt, int style, const QString& title) = 0;
};

// Installs a handler (nullptr restores the real dialogs). The caller keeps ownership.
void setPromptHandler(PromptHandler* handler);
PromptHandler* promptHandler();

// The title an empty title stands for.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace platform::ui
