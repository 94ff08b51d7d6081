/*
 * Stands in for the program's prompts and answers them from a queue, recording what was asked.
 * Message and input boxes first imitate the activation change of a real box, then run any action
 * queued for while they are open, and only then take their answer. File, folder and font dialogs
 * go straight to the answer queue and keep their own records. An answer that is absent or of the
 * wrong kind is a failure, and the prompt still returns, so nothing waits for a person.
 */
#include "platform/ui/PromptRecorder.h"

#include "platform/ui/Modal.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform::ui {

QString ScriptedAnswer::describe() const
{
    switch (kind) {
    case Kind::Button: return QStringLiteral("answer ") + buttonName(button);
    case Kind::Input: return QStringLiteral("answer-input \"") + text + u'"';
    case Kind::File: return QStringLiteral("answer-file \"") + text + u'"';
    case Kind::FileCancel: return QStringLiteral("answer-file-cancel");
    }
    return QString();
}

PromptRecorder::PromptRecorder() : m_previous(promptHandler()) { setPromptHandler(this); }

PromptRecorder::~PromptRecorder()
{
    // Another handler installed since is left in place; only if this one is still current does the
    // earlier handler return.
    if (promptHandler() == this)
        setPromptHandler(m_previous);
}

std::optional<PromptRecord> PromptRecorder::takeNext()
{
    if (m_checked >= m_records.size())
        return std::nullopt;
    // Records stay in the list; only the index of the next unchecked one moves on.
    return m_records.at(m_checked++);
}

int PromptRecorder::takeBeeps()
{
    // Beeps since the last call: with 5 counted and 3 already taken, this returns 2, and a second
    // call returns 0.
    const int n = m_beeps - m_beepsTaken;
    m_beepsTaken = m_beeps;
    return n;
}

// Drops queued answers and actions along with the results; the failure callback and the activation
// settings stay as they are.
void PromptRecorder::reset()
{
    m_answers.clear();
    m_whileOpen.clear();
    m_records.clear();
    m_dialogs.clear();
    m_checked = 0;
    m_beeps = 0;
    m_beepsTaken = 0;
    m_failures.clear();
}

QString PromptRecorder::normalizeLineBreaks(const QString& text)
{
    QString out = text;
    // Pairs go first, or "\r\n" would become two line breaks; "a\r\nb\rc" ends as "a\nb\nc".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

bool PromptRecorder::sameText(const QString& a, const QString& b)
{
    return normalizeLineBreaks(a) == normalizeLineBreaks(b);
}

std::optional<ScriptedAnswer> PromptRecorder::take()
{
    if (m_answers.empty())
        return std::nullopt;
    ScriptedAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

void PromptRecorder::runWhileOpen(const QString& shown)
{
    if (m_whileOpen.empty())
        return;
    const std::function<QString()> action = std::move(m_whileOpen.front());
    // Removed before it runs, so a prompt opened by the action takes the next action instead of
    // this one.
    m_whileOpen.pop_front();
    if (const QString failure = action(); !failure.isEmpty())
        fail(QStringLiteral("while the ") + shown + QStringLiteral(" was open: ") + failure);
}

void PromptRecorder::fail(const QString& what)
{
    // Stored before the callback, which can therefore already find it in the list.
    m_failures << what;
    if (m_onFailure)
        m_onFailure(what);
}

// A stand-in box of the same kind as the real one is shown and activated, then hidden; the window
// active before gets the activation back (as after a real box), each change delivered before the
// answer returns, or when events next run if the activation returns late. Being a box, it is no
// window of the program's own to whoever watches activations.
void PromptRecorder::takeActivation(BoxKind kind)
{
    // With no active window there is nothing to take the activation from or give it back to.
    if (!m_boxesTakeActivation || !QApplication::activeWindow())
        return;
    const QPointer<QWidget> before = QApplication::activeWindow();
    {
        std::optional<ActivationReturn> back;
        if (!m_activationReturnsLate)
            back.emplace();
        std::unique_ptr<QDialog> standIn;
        if (kind == BoxKind::Message)
            standIn = std::make_unique<QMessageBox>();
        else
            standIn = std::make_unique<QInputDialog>();
        standIn->setObjectName(QStringLiteral("PromptStandIn"));
        standIn->setWindowModality(Qt::ApplicationModal);
        standIn->show();
        standIn->activateWindow();
        // Delivers the loss of activation while the box is still up; without it, show and hide
        // could pass before the other window noticed.
        QCoreApplication::processEvents();
        standIn->hide();
    }
    if (m_activationReturnsLate) {
        // The earlier window is the timer's context, so the call is dropped if that window is
        // deleted first.
        QTimer::singleShot(0, before, [before] {
            if (before->isVisible() && !before->isActiveWindow())
                before->activateWindow();
        });
        return;
    }
    QCoreApplication::processEvents();
}

MsgResult PromptRecorder::messageBox(const QString& prompt, int style, const QString& title)
{
    takeActivation(BoxKind::Message);
    // Starts out with the safe answer for the style, which is what the caller gets when no fitting
    // answer is queued.
    PromptRecord record{PromptRecord::Kind::Message, prompt, title, style, safeAnswer(style), {}, false};
    const QString shown = QStringLiteral("message \"") + prompt + QStringLiteral("\" titled \"") + title + u'"';
    // Runs before the answer is taken, so prompts opened by the action use up answers ahead of
    // this one, and their records come before it too.
    runWhileOpen(shown);
    const auto a = take();
    if (!a) {
        record.unanswered = true;
        fail(shown + QStringLiteral(" had no answer queued"));
    } else if (a->kind != ScriptedAnswer::Kind::Button || !styleHasButton(style, a->button)) {
        // Reached both for an answer of another kind and for a button the box does not have. The
        // answer is used up either way.
        record.unanswered = true;
        fail(shown + QStringLiteral(" with buttons ") + buttonSetName(style) + QStringLiteral(" met ") + a->describe());
    } else {
        record.answer = a->button;
    }
    m_records << record;
    return record.answer;
}

std::optional<QString> PromptRecorder::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    takeActivation(BoxKind::Input);
    // Cancel holds until a result is found, so an unanswered box is recorded and returned as
    // cancelled.
    PromptRecord record{PromptRecord::Kind::Input, prompt, title, OKCancel, Cancel, {}, false};
    const QString shown = QStringLiteral("input box \"") + prompt + QStringLiteral("\" titled \"") + title + u'"';
    runWhileOpen(shown);
    const auto a = take();
    std::optional<QString> result;
    if (!a) {
        record.unanswered = true;
        fail(shown + QStringLiteral(" had no answer queued"));
    } else if (a->kind == ScriptedAnswer::Kind::Input) {
        result = a->text;
    } else if (a->kind == ScriptedAnswer::Kind::Button && a->button == OK) {
        // OK without a text accepts the box as it opened, with its default text.
        result = defaultText;
    } else if (a->kind == ScriptedAnswer::Kind::Button && a->button == Cancel) {
        result = std::nullopt;
    } else {
        record.unanswered = true;
        fail(shown + QStringLiteral(" met ") + a->describe());
    }
    // Tests for a result and not for its text: an empty text accepted with OK is recorded as OK,
    // while Cancel yields no value.
    if (result) {
        record.answer = OK;
        record.input = *result;
    }
    m_records << record;
    return result;
}

// Shared by the file, folder and font dialogs. A cancel returns no value without a failure; a
// missing or unfitting answer also returns none but is reported. In each of these cases the
// record's answer is empty.
std::optional<QString> PromptRecorder::dialogAnswer(DialogRecord record, const QString& what)
{
    const auto a = take();
    std::optional<QString> result;
    if (!a)
        fail(what + QStringLiteral(" had no answer queued"));
    else if (a->kind == ScriptedAnswer::Kind::File)
        result = a->text;
    else if (a->kind != ScriptedAnswer::Kind::FileCancel)
        fail(what + QStringLiteral(" met ") + a->describe());
    record.answer = result.value_or(QString());
    m_dialogs << record;
    return result;
}

std::optional<QString> PromptRecorder::openFile(const FileOpenRequest& request)
{
    return dialogAnswer({DialogRecord::Kind::File, request.title, request.initialDir, request.filter, {}},
                        QStringLiteral("file dialog \"") + request.title + u'"');
}

std::optional<QString> PromptRecorder::chooseFolder(const QString& title, const QString& initialDir)
{
    return dialogAnswer({DialogRecord::Kind::Folder, title, initialDir, {}, {}},
                        QStringLiteral("folder dialog \"") + title + u'"');
}

std::optional<FontChoice> PromptRecorder::chooseFont(const FontRequest& request)
{
    const auto text = dialogAnswer({DialogRecord::Kind::Font, request.title, {}, {}, {}},
                                   QStringLiteral("font dialog \"") + request.title + u'"');
    if (!text)
        return std::nullopt;
    // The font arrives as text in a file answer, and what it leaves unsaid comes from the
    // request's initial font.
    return parseFontAnswer(*text, request.initial);
}

// Reads a name followed by size and style words in any order: "Courier, 12, bold" sets the name,
// size 12 and bold, and keeps the initial italic setting. The name is always replaced, even by an
// empty one. Later parts win, so "regular" after "bold" clears it, and unknown words are passed
// over.
FontChoice parseFontAnswer(const QString& text, const FontChoice& initial)
{
    FontChoice font = initial;
    const QStringList parts = text.split(u',');
    font.name = parts.value(0).trimmed();
    for (int i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        bool isNumber = false;
        const double size = part.toDouble(&isNumber);
        if (isNumber)
            font.size = size;
        else if (part.compare(u"bold", Qt::CaseInsensitive) == 0)
            font.bold = true;
        else if (part.compare(u"italic", Qt::CaseInsensitive) == 0)
            font.italic = true;
        else if (part.compare(u"regular", Qt::CaseInsensitive) == 0)
            font.bold = font.italic = false;
    }
    return font;
}

} // namespace platform::ui
