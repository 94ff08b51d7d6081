#include "platform/ui/LongJob.h"

#include "platform/ui/Hourglass.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

int gJobs = 0;
int gTurnInterval = 100;
std::function<void()>* gAfterTurn = nullptr;

QElapsedTimer& clock()
{
    static QElapsedTimer c;
    if (!c.isValid())
        c.start();
    return c;
}

// Drops the input the window system delivers while a job runs; a close box is refused too. What the
// program sends itself goes through.
class JobInputSink : public QObject {
public:
    // A box that something opens while the job runs (a failure reported by a repaint) still takes
    // its answer: it would otherwise wait for ever.
    QPointer<QWidget> modalAtStart = QApplication::activeModalWidget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != modalAtStart) {
            QWidget* widget = qobject_cast<QWidget*>(watched);
            auto* window = qobject_cast<QWindow*>(watched);
            if ((widget && widget->window() == modal) || (window && window == modal->windowHandle()))
                return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::Drop:
            return true;
        default:
            return isPersonsInput(event) || QObject::eventFilter(watched, event);
        }
    }
};

JobInputSink* gSink = nullptr;

struct Held {
    QPointer<QObject> owner;
    std::function<void()> work;
};
QList<Held>& held()
{
    static QList<Held> h;
    return h;
}

} // namespace

LongJob::LongJob(Show show) : mShow(std::move(show))
{
    mDone = -1; // no count told yet
    if (gJobs++ == 0 && QCoreApplication::instance()) {
        gSink = new JobInputSink;
        QCoreApplication::instance()->installEventFilter(gSink);
    }
    pushHourglass();
    // The hourglass and the window's first words show before the work begins.
    mTurnNow();
}

LongJob::~LongJob()
{
    if (--gJobs == 0 && gSink) {
        // Input the window system still holds was made while the job ran: it goes too.
        QGuiApplication::sync();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::instance()->removeEventFilter(gSink);
        delete gSink;
        gSink = nullptr;
        popHourglass();
        // What fell due meanwhile runs from the event loop, after the job's own closing words.
        for (Held& h : std::exchange(held(), {}))
            if (h.owner)
                QMetaObject::invokeMethod(h.owner, std::move(h.work), Qt::QueuedConnection);
        return;
    }
    popHourglass();
}

void LongJob::holdUntilEnd(QObject* owner, std::function<void()> work)
{
    for (const Held& h : held())
        if (h.owner == owner)
            return;
    held().append({owner, std::move(work)});
}

void LongJob::step(qint64 done, qint64 total)
{
    mDone = done;
    mTotal = total;
    turn();
}

void LongJob::turn()
{
    const qint64 now = clock().elapsed();
    if (mLastTurn >= 0 && now - mLastTurn < gTurnInterval)
        return;
    mTurnNow();
}

void LongJob::mTurnNow()
{
    // Nothing is shown before the job has told a count.
    if (mShow && mDone >= 0)
        mShow(mDone, mTotal);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (gAfterTurn && *gAfterTurn)
        (*gAfterTurn)();
    mLastTurn = clock().elapsed();
}

bool LongJob::running() { return gJobs > 0; }

void LongJob::setTurnInterval(int ms) { gTurnInterval = std::max(0, ms); }

void LongJob::setAfterTurn(std::function<void()> hook)
{
    static std::function<void()> stored;
    stored = std::move(hook);
    gAfterTurn = &stored;
}

QString gsProgress_Text(qint64 done, qint64 total, const QString& unit)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const QString tail = unit.isEmpty() ? QString() : u' ' + unit;
    if (total < 0)
        return c.toString(done) + tail;
    return c.toString(done) + QStringLiteral(" of ") + c.toString(total) + tail;
}

ProgressLine::ProgressLine(const QString& unit, QWidget* parent) : QProgressBar(parent), mUnit(unit)
{
    setObjectName(QStringLiteral("prgJob"));
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    hide();
}

void ProgressLine::report(qint64 done, qint64 total)
{
    // The bar counts in thousandths: counts of millions do not fit its whole numbers.
    setRange(0, 1000);
    setValue(total > 0 ? static_cast<int>(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0);
    setFormat(gsProgress_Text(done, total, mUnit));
    if (!isVisible()) {
        raise();
        show();
    }
}

void ProgressLine::finish() { hide(); }

LongJob::Show ProgressLine::shower()
{
    return [this](qint64 done, qint64 total) { report(done, total); };
}

} // namespace platform::ui
