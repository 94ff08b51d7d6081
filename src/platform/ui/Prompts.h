#pragma once

#include <QString>

#include <functional>
#include <optional>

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

// The parts of a style number.
constexpr int buttonsOf(int style) { return style & 7; }
constexpr int iconOf(int style) { return style & 0x70; }
constexpr int defaultButtonOf(int style) { return style & 0x300; }

// Whether a button belongs to a style's button set, and the button a prompt answers when nobody can
// (Cancel where there is one, otherwise No, Abort or OK).
bool styleHasButton(int style, MsgResult button);
MsgResult safeAnswer(int style);

// Names used by scripts and records: "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No";
// "OKOnly", "OKCancel", ...; "Critical", "Question", "Exclamation", "Information" or "".
QString buttonName(MsgResult button);
std::optional<MsgResult> buttonFromName(const QString& name); // case ignored
QString buttonSetName(int style);
QString iconName(int style);

// The common dialog's error number for a cancelled dialog, when cancelling was asked to raise one.
constexpr int kCancelError = 32755;

struct FileOpenRequest {
    QString title;
    QString initialDir;
    QString filter;      // "Description|pattern|Description|pattern", patterns separated by ";"
    int filterIndex = 1; // 1-based
    int flags = 0;
    bool cancelError = false;
};

struct FileDialogResult {
    QString path;  // empty when cancelled
    int error = 0; // kCancelError when cancelled and the request asked for it
};

struct FontChoice {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontChoice&) const = default;
};

struct FontRequest {
    QString title;
    FontChoice initial;
    int flags = 0;
    bool cancelError = false;
};

struct FontDialogResult {
    std::optional<FontChoice> font; // empty when cancelled
    int error = 0;                  // kCancelError when cancelled and the request asked for it
};

// Every message box of the program goes through here. An empty title shows the application title.
MsgResult msgBox(const QString& prompt, int style = OKOnly, const QString& title = QString());
// Whether a message box is open now (a control losing the focus to it was covered by it, not left).
bool messageBoxOpen();

// The platform beep. Callers go through the sounds switch (gSound_Beep), not here.
void beep();

// A prompt with a text field, OK and Cancel; nullopt when cancelled. An empty title shows the
// application title.
std::optional<QString> inputBox(const QString& prompt, const QString& title = QString(),
                                const QString& defaultText = QString());

// The common file-open, folder and font dialogs.
FileDialogResult showOpen(const FileOpenRequest& request);
// The save dialog (export files): the same request, `initialDir` may name the default file; a
// handler answers it as a file request whose flags carry kFileSaveDialog.
constexpr int kFileSaveDialog = 0x40000000;
// With this flag a chosen file that exists is only taken after a Yes to "<name> already exists.
// Do you want to replace it?" (title "Confirm Save As"); No opens the dialog again.
constexpr int kFileOverwritePrompt = 2;
FileDialogResult showSave(const FileOpenRequest& request);
// The engine's lock and work files and the registry store: this platform's own, never a file the
// user chooses from, so no file list or file dialog of the program shows them.
bool isPlatformWorkFile(const QString& path);
std::optional<QString> browseForFolder(const QString& title, const QString& initialDir = QString());
FontDialogResult showFont(const FontRequest& request);
// Opens a file in the desktop's program for its type; false when there is none.
bool openDocument(const QString& file);

// Where prompts go: the program shows real dialogs, a test installs a recorder that answers from a
// queue. The defaults answer as if the user cancelled and make no sound, so a handler that only
// cares for message boxes never opens a real dialog.
class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual MsgResult messageBox(const QString& prompt, int style, const QString& title) = 0;
    virtual void beep() {}
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText);
    virtual std::optional<QString> openFile(const FileOpenRequest& request);
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& initialDir);
    virtual std::optional<FontChoice> chooseFont(const FontRequest& request);
    virtual bool openDocument(const QString& file);
};

// Installs a handler (nullptr restores the real dialogs). The caller keeps ownership.
void setPromptHandler(PromptHandler* handler);
PromptHandler* promptHandler();

// The title an empty title stands for.
QString applicationTitle();
// The width a window needs to show the title in its title bar whole (text, icon and buttons).
int titleBarWidth(const QString& title);
void setApplicationTitle(const QString& title);

} // namespace platform::ui
