#pragma once

#include "platform/engine/Engine.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QProcess;
class QProgressBar;

namespace zefra {

// A report's WhereCondition: the condition that runs (text with ? marks and its bound values) and
// the same condition in the Jet text form the display switch shows. Never pasted together.
struct WhereCondition {
    platform::engine::SqlFragment sql;
    QString jetText;
    // The training-needs reports count persons they do not list: there the condition on the persons
    // listed (a Self user's) is kept apart from `sql`, which holds to the requirement rows; the Jet
    // text shows both. Empty for every other report.
    platform::engine::SqlFragment persons = {};
    bool isEmpty() const { return sql.isEmpty() && persons.isEmpty(); }
};

// mPrepWhereCondition's rule: the fragment joins with " AND " when both are non-empty; an empty
// fragment adds nothing.
void gPrepWhereCondition(WhereCondition& where, const WhereCondition& fragment);

// Why the current user may not run typed criteria (rptTest): no permission for it, or a data filter
// for it, which no condition added to typed criteria could hold them to. Empty when they may.
QString gsReports_TypedCriteriaRefusal();

// The folder of this account's alone where the program and its report process meet (their socket):
// made, and checked to be this account's alone, before each start of a report process.
QString gsReports_SocketFolder();

// The report process this program started (the configured report program, which is `zefra` in its
// report mode): started on the first report, fed one request at a time, let go on unload.
class ReportProgram {
public:
    static ReportProgram& instance();
    ~ReportProgram();

    // How far a report has come, as its process tells it: the rows read so far (all -1: not known
    // yet), the rows laid out of all, or the pages drawn of all; done -1 while nothing new came.
    struct Step {
        int done = -1;
        int all = -1;
        QString unit; // "rows" or "pages"; empty before the process has told anything
    };
    // A progress map of the report process as a step.
    static Step step(const QVariantMap& progress);
    // While a report is produced: called with each step (and with done -1 every few tens of
    // milliseconds while nothing new came); returning false cancels the report.
    using Progress = std::function<bool(const Step& step)>;
    // Opens report `name` in preview or on the printer (kViewPreview / kViewPrint) or, with `pdfPath`,
    // into that file. False with `message` set when it was refused, failed or was cancelled. A
    // report program that sends no progress for a minute is taken as not answering. The report
    // process reads gsReportsMdb_Working as it was when it started (a changed one starts another),
    // or, for this report only, `reportsMdb` (a card run's copy).
    bool produce(const QString& name, int view, const WhereCondition& where, QString* message,
                 const QString& pdfPath = QString(), const Progress& progress = {},
                 const QString& reportsMdb = QString());
    // The file a printing without a printer wrote (empty when it went to a printer).
    QString lastFile() const { return mLastFile; }
    // The last request ended because it was cancelled (not because it failed).
    bool lastCancelled() const { return mbLastCancelled; }
    // rptTest with the criteria the user typed: only for a user whose permission opens rptTest.
    bool produceTyped(const QString& criteria, int view, QString* message, const QString& pdfPath = QString(),
                      const Progress& progress = {});
    // Brings the preview of the last report to the front; false when there is none.
    bool showPreview();
    // The window that asks for reports: a preview opens centred over it.
    void setRequester(QWidget* window) { mRequester = window; }
    // Ends the report process (its preview closes with it). Called while a request waits on it
    // (from its progress), it cancels that request and ends the process once the request returns.
    void letGo();
    bool isRunning() const;

private:
    bool mEnsureStarted(QString* message);
    bool mSend(const QVariantMap& request, QString* message, const Progress& progress = {});
    // Ends a report process that did not answer at once, without waiting for it to end by itself.
    void mAbandon();
    void mForgetSocket();
    QProcess* mProcess = nullptr;
    QString mReportsMdb; // the one the process reads
    QString mSocketName; // removed once the process is gone: a killed one leaves its socket
    QString mLastFile;
    QPointer<QWidget> mRequester;
    bool mbLastCancelled = false;
    bool mbWaiting = false;      // a request waits on the channel
    bool mbLetGoPending = false; // let go once it returns
    class Channel;
    Channel* mChannel = nullptr;
};

// A report's step on a progress bar: the count done of all (the bar full at all), and the count in
// words as its text; rows read before their number is known show as a count over an empty bar. A
// step that tells nothing new changes nothing.
void gReportStep_Show(QProgressBar& bar, const ReportProgram::Step& step);

} // namespace zefra
