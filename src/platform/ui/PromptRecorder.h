#pragma once

#include "platform/ui/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace platform::ui {

// One prompt the program showed: a message box or an input box (file, folder and font dialogs are
// kept apart, in dialogs()).
struct PromptRecord {
    enum class Kind { Message, Input };
    Kind kind = Kind::Message;
    QString text;  // the message, or the input box's prompt
    QString title; // as shown (an empty title already replaced by the application title)
    int style = 0; // message boxes: buttons | icon | default button
    MsgResult answer = OK;          // the button answered (input boxes: OK or Cancel)
    QString input;                  // input boxes: the text answered
    bool unanswered = false;        // no scripted answer fitted: a failure was recorded

    QString buttons() const { return buttonSetName(style); }
    QString icon() const { return iconName(style); }
};

// A file, folder or font dialog the program opened.
struct DialogRecord {
    enum class Kind { File, Folder, Font };
    Kind kind = Kind::File;
    QString title;
    QString initialDir;
    QString filter;
    QString answer; // the path or font answered; empty when cancelled
};

// One scripted answer. Buttons answer message boxes (OK also takes an input box's default text,
// Cancel cancels it); Input answers an input box with OK and a text; File answers a file, folder or
// font dialog (a font as "Name[,size][,bold][,italic]"); FileCancel cancels one.
struct ScriptedAnswer {
    enum class Kind { Button, Input, File, FileCancel };
    Kind kind = Kind::Button;
    MsgResult button = OK;
    QString text;

    static ScriptedAnswer withButton(MsgResult b) { return {Kind::Button, b, {}}; }
    static ScriptedAnswer withInput(const QString& t) { return {Kind::Input, OK, t}; }
    static ScriptedAnswer withFile(const QString& path) { return {Kind::File, OK, path}; }
    static ScriptedAnswer fileCancel() { return {Kind::FileCancel, Cancel, {}}; }
    QString describe() const;
};

// The test double of every prompt: records each message, input box, dialog and beep, and answers
// from one queue of scripted answers in the order the prompts come. A prompt that meets no fitting
// answer records a failure with its text and answers safely (Cancel, No, Abort or OK; dialogs
// cancelled), so the program never waits for a person. Installs itself while it lives.
class PromptRecorder : public PromptHandler {
public:
    PromptRecorder();
    ~PromptRecorder() override;
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    // The queue.
    void answer(MsgResult button) { queue(ScriptedAnswer::withButton(button)); }
    void answerInput(const QString& text) { queue(ScriptedAnswer::withInput(text)); }
    void answerFile(const QString& path) { queue(ScriptedAnswer::withFile(path)); }
    void answerFileCancel() { queue(ScriptedAnswer::fileCancel()); }
    void queue(const ScriptedAnswer& answer) { m_answers.push_back(answer); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    void clearAnswers() { m_answers.clear(); }
    // Runs before the next message or input box is answered, one action a box in order: what
    // happens elsewhere (another workstation) while the box is open. A text it returns is recorded
    // as a failure of that box.
    void whileNextBoxOpen(std::function<QString()> action) { m_whileOpen.push_back(std::move(action)); }

    // Messages and input boxes in the order shown; a cursor marks those already checked.
    const QList<PromptRecord>& records() const { return m_records; }
    std::optional<PromptRecord> takeNext();
    int uncheckedCount() const { return static_cast<int>(m_records.size()) - m_checked; }
    QList<PromptRecord> unchecked() const { return m_records.mid(m_checked); }
    const QList<DialogRecord>& dialogs() const { return m_dialogs; }

    // Beeps: all of them, and those since the last takeBeeps().
    int beeps() const { return m_beeps; }
    int takeBeeps();

    // Prompts that met no fitting answer.
    const QStringList& failures() const { return m_failures; }
    void clearFailures() { m_failures.clear(); }
    // Called at once with each failure (a test may turn it into a test failure).
    void setFailureCallback(std::function<void(const QString&)> callback) { m_onFailure = std::move(callback); }

    // Forgets records, dialogs, beeps, failures, answers and the actions waiting for a box.
    void reset();

    // When set, each message and input box takes the activation from the active window while it is
    // answered and gives it back, as a shown box does: its focus widget sees the focus go and come
    // back (ActiveWindowFocusReason).
    void setBoxesTakeActivation(bool on) { m_boxesTakeActivation = on; }
    // With it, the window active before gets the activation back only once events run after the
    // answer, as a window manager gives it back after a box on a display: what the program does
    // right after the box (giving a control the focus) happens while no window of its is active.
    void setActivationReturnsLate(bool on) { m_activationReturnsLate = on; }

    // Texts compared as a person reads them: CR LF, CR and LF are the same line break.
    static QString normalizeLineBreaks(const QString& text);
    static bool sameText(const QString& a, const QString& b);

    MsgResult messageBox(const QString& prompt, int style, const QString& title) override;
    void beep() override { ++m_beeps; }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> openFile(const FileOpenRequest& request) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& initialDir) override;
    std::optional<FontChoice> chooseFont(const FontRequest& request) override;

private:
    std::optional<ScriptedAnswer> take();
    enum class BoxKind { Message, Input };
    void takeActivation(BoxKind kind);
    void fail(const QString& what);
    std::optional<QString> dialogAnswer(DialogRecord record, const QString& what);

    PromptHandler* m_previous = nullptr;
    void runWhileOpen(const QString& shown);

    std::deque<ScriptedAnswer> m_answers;
    std::deque<std::function<QString()>> m_whileOpen;
    QList<PromptRecord> m_records;
    QList<DialogRecord> m_dialogs;
    int m_checked = 0;
    int m_beeps = 0;
    int m_beepsTaken = 0;
    QStringList m_failures;
    std::function<void(const QString&)> m_onFailure;
    bool m_boxesTakeActivation = false;
    bool m_activationReturnsLate = false;
};

// "Arial,10.5,bold" as a font choice; fields not given keep those of the initial font.
FontChoice parseFontAnswer(const QString& text, const FontChoice& initial);

} // namespace platform::ui
