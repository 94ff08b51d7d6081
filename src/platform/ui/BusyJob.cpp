/*
 * Keeps windows responsive while a long job runs on their own thread. Constructing a job pushes
 * the hourglass, and the outermost one also installs an event filter on the application; when the
 * last job goes, queued input is drained through that filter before it is removed. In between, the
 * working loop calls step(), which from time to time shows the progress and then processes events,
 * so the new text can be painted in the same turn. The job count, filter, interval and observer
 * are globals without locks, shared by nested jobs.
 */
#include "platform/ui/BusyJob.h"

#include "platform/ui/Hourglass.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLocale>

namespace platform::ui {

namespace {

int gTurnInterval = 40;
std::function<void()> gTurnObserver;
int gJobs = 0;

// Drops what the window system sends as the user's doing; repaints, moves and what the program
// sends itself go through.
class JobInputSink : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept(); // taken as overridden: no shortcut or menu key acts either
            return true;
        case QEvent::Close:
            event->ignore(); // the close box: the window stays
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        // Only the double-click on a title bar is dropped; a single press there falls to the
        // default branch, so the window can still be dragged.
        case QEvent::NonClientAreaMouseButtonDblClick:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

JobInputSink* gSink = nullptr;

} // namespace

struct BusyJob::State {
    Show show;
    QElapsedTimer sinceTurn;
    bool turned = false;
};

BusyJob::BusyJob() : BusyJob(Show()) {}

BusyJob::BusyJob(QLabel* label, const QString& noun)
    : BusyJob(Show([label = QPointer<QLabel>(label), noun](qint64 done, qint64 total) {
          if (label)
              label->setText(progressText(done, total, noun));
      }))
{
}

BusyJob::BusyJob(QWidget* window, const QString& noun) : BusyJob(Show())
{
    // Made at the first turn, over the window's bottom edge; gone with the job.
    struct Line {
        QPointer<QWidget> window;
        QPointer<QLabel> label;
        // The label is a child of the window, so the window may have deleted it already; the
        // QPointer is null then and the delete does nothing.
        ~Line() { delete label.data(); }
    };
    // Shared because std::function needs a copyable callable; the line goes when the last copy of
    // the callback does.
    auto line = std::make_shared<Line>();
    line->window = window;
    d->show = [line, noun](qint64 done, qint64 total) {
        if (!line->window)
            return;
        if (!line->label) {
            auto* label = new QLabel(line->window);
            label->setObjectName(progressLineName());
            label->setAutoFillBackground(true);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            const int h = label->sizeHint().height() + 4;
            label->setGeometry(0, line->window->height() - h, line->window->width(), h);
            label->raise();
            label->show();
            line->label = label;
        }
        line->label->setText(progressText(done, total, noun));
    };
}

QString BusyJob::progressLineName() { return QStringLiteral("busyJobProgress"); }

BusyJob::BusyJob(Show show) : d(std::make_unique<State>())
{
    d->show = std::move(show);
    pushHourglass();
    // Without an application object no filter is made, and gSink stays null for the destructor to
    // check.
    if (gJobs++ == 0 && QCoreApplication::instance()) {
        gSink = new JobInputSink;
        QCoreApplication::instance()->installEventFilter(gSink);
    }
}

BusyJob::~BusyJob()
{
    if (--gJobs == 0 && gSink) {
        // What the window system queued since the last turn was made while nothing could take it.
        QGuiApplication::sync();
        QCoreApplication::instance()->removeEventFilter(gSink);
        delete gSink;
        gSink = nullptr;
    }
    popHourglass();
}

void BusyJob::step(qint64 done, qint64 total)
{
    // The first step turns at once. After that, with an interval of 40, a step 39 ms after the
    // last turn returns here and one at 40 ms goes on.
    if (d->turned && d->sinceTurn.isValid() && d->sinceTurn.elapsed() < gTurnInterval)
        return;
    d->turned = true;
    if (d->show)
        d->show(done, total);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (gTurnObserver)
        gTurnObserver();
    // Started after the events and the observer have run, so the time they take does not count
    // towards the interval.
    d->sinceTurn.start();
}

std::function<void(qint64, qint64)> BusyJob::progress()
{
    // Captures this, so the returned function must not be called after the job is gone.
    return [this](qint64 done, qint64 total) { step(done, total); };
}

QString BusyJob::progressText(qint64 done, qint64 total, const QString& noun)
{
    // A fixed locale keeps the digit grouping the same on every system; 1234 with a total of 0 and
    // "persons" gives "1,234 persons".
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    QString text = numbers.toString(done);
    if (total > 0)
        text += QStringLiteral(" of ") + numbers.toString(total);
    if (!noun.isEmpty())
        text += u' ' + noun;
    return text;
}

bool BusyJob::running() { return gJobs > 0; }

void BusyJob::setTurnInterval(int msecs) { gTurnInterval = msecs; }

void BusyJob::setTurnObserver(std::function<void()> observer) { gTurnObserver = std::move(observer); }

} // namespace platform::ui
