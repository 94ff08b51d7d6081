// The runner's clicks, double-clicks and Tab reach the program as a mouse and a keyboard give them:
// real mouse events at the control or the cell, passing the event filters; Tab along the focus chain.
#include "scenario_runner/ScenarioRunner.h"

#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace sc = zefra::scenario;
namespace ui = platform::ui;

namespace {

// Writes down the mouse and focus events its objects receive, as an event filter sees them.
class EventLog : public QObject {
public:
    QStringList lines;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QString who = watched->objectName();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* m = static_cast<QMouseEvent*>(event);
            const char* kind = event->type() == QEvent::MouseButtonPress     ? "press"
                               : event->type() == QEvent::MouseButtonRelease ? "release"
                                                                             : "dblclick";
            QString line = QStringLiteral("%1 %2 %3,%4").arg(who, QLatin1String(kind)).arg(m->position().x()).arg(m->position().y());
            if (m->modifiers() & Qt::ControlModifier)
                line += QStringLiteral(" ctrl");
            lines << line;
            break;
        }
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            lines << who + (reason == Qt::TabFocusReason     ? QStringLiteral(" focus tab")
                            : reason == Qt::MouseFocusReason ? QStringLiteral(" focus mouse")
                                                             : QStringLiteral(" focus other"));
            break;
        }
        default: break;
        }
        return false;
    }
};

class InputWindow : public QWidget {
public:
    InputWindow()
    {
        setObjectName(QStringLiteral("frmInput"));
        auto* layout = new QVBoxLayout(this);
        auto add = [&](auto* w, const char* name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
            return w;
        };
        lblPad = add(new QLabel(QStringLiteral("pad")), "lblPad");
        lblPad->setMinimumSize(60, 20);
        txtFirst = add(new QLineEdit, "txtFirst");
        txtSecond = add(new QLineEdit(QStringLiteral("old")), "txtSecond");
        txtCaret = add(new QLineEdit(QStringLiteral("hello")), "txtCaret");
        grdCells = add(new QTableWidget(3, 2), "grdCells");
        grdCells->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
        grdCells->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grdCells->setMinimumHeight(140);
        grdCells->viewport()->setObjectName(QStringLiteral("cells"));
        grdCells->verticalHeader()->viewport()->setObjectName(QStringLiteral("heads"));
        // The release over the rows starts a short timer, as the screens' selection refresh does.
        tmrAfterRelease = new ui::Timer(this);
        tmrAfterRelease->setInterval(5);
        connect(tmrAfterRelease, &ui::Timer::timeout, this, [this] {
            tmrAfterRelease->setEnabled(false);
            log.lines << QStringLiteral("timer");
        });
        for (QObject* o : {static_cast<QObject*>(lblPad), static_cast<QObject*>(txtFirst), static_cast<QObject*>(txtSecond),
                           static_cast<QObject*>(txtCaret), static_cast<QObject*>(grdCells->viewport()),
                           static_cast<QObject*>(grdCells->verticalHeader()->viewport())})
            o->installEventFilter(&log);
        grdCells->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            tmrAfterRelease->setEnabled(true);
        return false;
    }

    EventLog log;
    QLabel* lblPad;
    QLineEdit* txtFirst;
    QLineEdit* txtSecond;
    QLineEdit* txtCaret;
    QTableWidget* grdCells;
    ui::Timer* tmrAfterRelease;
};

class MouseAndFocusSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<InputWindow>();
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        // The focus starts in the grid, so every box's focus below is a step's.
        window->grdCells->setFocus();
        QCoreApplication::processEvents();
        window->log.lines.clear();
    }
    sc::RunResult run(const char* text)
    {
        return sc::runScenario(sc::parseScenario(QStringLiteral("t.scn"), QString::fromUtf8(text)));
    }
    QString at(const QPoint& p) const { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }
    QString cell(int row, int column) const
    {
        QTableWidget* g = window->grdCells;
        return at(g->visualRect(g->model()->index(row, column)).center());
    }
    std::unique_ptr<InputWindow> window;
};

} // namespace

// A click is a press and a release; a double-click is press, release, press, double-click, release,
// with what the first release started and falls due run between the two clicks.
TEST_F(MouseAndFocusSteps, ClicksAndDoubleClicksAreTheMouseEventsAtTheControlOrCell)
{
    const sc::RunResult r = run(R"(
dblclick frmInput.lblPad
grid-click frmInput.grdCells 2 "B" Ctrl
grid-dblclick frmInput.grdCells 3 "A"
grid-rowhead frmInput.grdCells 1
)");
    ASSERT_TRUE(r.passed) << r.report.toStdString();
    const QString pad = at(window->lblPad->rect().center());
    const QString b2 = cell(1, 1);
    const QString a3 = cell(2, 0);
    QHeaderView* heads = window->grdCells->verticalHeader();
    const QString head1 = at(QPoint(heads->width() / 2, heads->sectionViewportPosition(0) + heads->sectionSize(0) / 2));
    const QStringList wanted{
        "lblPad press " + pad, "lblPad release " + pad, "lblPad press " + pad, "lblPad dblclick " + pad,
        "lblPad release " + pad,
        "cells press " + b2 + " ctrl", "cells release " + b2 + " ctrl", "timer",
        "cells press " + a3, "cells release " + a3, "timer", "cells press " + a3, "cells dblclick " + a3,
        "cells release " + a3, "timer",
        "heads press " + head1, "heads release " + head1,
    };
    EXPECT_EQ(window->log.lines, wanted);
    // The grid did with the clicks what it does: the cell clicked is current, the row head selects.
    EXPECT_EQ(window->grdCells->currentRow(), 0);
    const QModelIndexList rows = window->grdCells->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 0);
}

// The step's control is focused with the reason a click gives; Tab moves on along the focus chain
// with the Tab reason, and the box entered so takes the keys as it does for Tab (its text selected).
// Keys go in at the caret the box has.
TEST_F(MouseAndFocusSteps, TabMovesAlongTheFocusChainAndKeysGoInAtTheCaret)
{
    window->txtCaret->setCursorPosition(2);
    const sc::RunResult r = run(R"(
type frmInput.txtFirst "ab{Tab}new"
expect frmInput.txtSecond focus True
expect frmInput.txtFirst focus False
type frmInput.txtCaret "XY"
)");
    ASSERT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_EQ(window->txtFirst->text(), QStringLiteral("ab"));
    EXPECT_EQ(window->txtSecond->text(), QStringLiteral("new"));
    EXPECT_EQ(window->txtCaret->text(), QStringLiteral("heXYllo"));
    EXPECT_EQ(window->log.lines,
              (QStringList{"txtFirst focus mouse", "txtSecond focus tab", "txtCaret focus mouse"}));
}
