#include "foundation/AppDatabaseFixture.h"

#include "certifications/frmCertifications_Targets.h"
#include "certifications/frmCertifications_Training.h"
#include "foundation/FormBuilder.h"
#include "foundation/RecordScreen.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/RecordGrid.h"

#include <QPushButton>
#include <QStringList>

#include <list>

using namespace zefra;
namespace ui = platform::ui;

namespace {

// What a tab asks of its workspace, without the certifications window: a plain window the tab's
// controls are built on, and a log of the steps asked.
class Workspace final : public CertificationsWorkspace {
public:
    QWidget window;
    CertificationLists shared{nullptr, nullptr, nullptr};
    std::list<GridPair> pairs;
    QStringList log;

    QWidget* windowWidget() override { return &window; }
    GridPair& addPair(ui::DataControl* dat, ui::RecordGrid* grdt) override
    {
        GridPair& pair = pairs.emplace_back();
        pair.dat = dat;
        pair.grdt = grdt;
        log << QStringLiteral("pair %1 %2").arg(dat->objectName(), grdt->objectName());
        return pair;
    }
    void reportError(QObject* control, const ReportedError& error) override
    {
        log << QStringLiteral("error %1 %2").arg(control->objectName()).arg(error.number());
    }
    bool refuse(GridPair&, int column, const QString& message, const QString&) override
    {
        log << QStringLiteral("refused %1: %2").arg(column).arg(message);
        return false;
    }
    void editCellText(GridPair&, int col, ui::GridColumn*) override { log << QStringLiteral("text editor %1").arg(col); }
    void editCellDate(GridPair&, ui::GridColumn*) override { log << QStringLiteral("date panel"); }
    bool readOnly() const override { return false; }
    QVariant personId() const override { return {}; }
    CertificationLists& lists() override { return shared; }
    ui::SortColumnMenu* sortMenu() const override { return nullptr; }
    QMenu* descriptionMenu() const override { return nullptr; }
    QString keptKey(int) const override { return {}; }
    void keepKey(int, const QString&) override {}
    void forgetKeptKeys() override {}
    void setColumnCheckFailed(bool) override {}
    void passNextColumnCheck(bool) override {}
    bool takeColumnCheckPass() override { return false; }
    bool certifierCheckSkipped() const override { return false; }
    void requery(CertificationsTabIndex, bool) override {}
    void stampQualsUpdated(ui::WriteUnit&) override {}
    void showQualsUpdated() override {}
    void rowsDeleted(GridPair&) override {}

    // The tab's controls built on the window, in the page the tab lies on.
    template <class Tab>
    void build(Tab& tab, const char* page)
    {
        forms::Control frame{.name = page};
        frame.make = [](QWidget*, QWidget* parent) -> QWidget* { return new QWidget(parent); };
        forms::build(&window, QList<forms::Control>{frame} + tab.controls());
        tab.build();
    }
};

using CertificationsTabTest = AppDatabaseFixture;

} // namespace

// A tab is built without the certifications window: its grid and data control become a pair through
// the workspace, and what the window asks of it (a read-only user, the look-up lists read again) it
// answers through its own functions.
TEST_F(CertificationsTabTest, ATabIsBuiltOnItsWorkspaceAloneAndAnswersTheWindowThroughItsFunctions)
{
    Workspace workspace;
    TargetPositionsTab targets(workspace);
    workspace.build(targets, "fraTab_Targets");
    EXPECT_EQ(workspace.log, QStringList{"pair datPersons_Targets grdtPersons_targets"});
    ASSERT_NE(targets.pair(), nullptr);
    EXPECT_EQ(targets.pair()->msAuditPrefix, "ptar");
    EXPECT_EQ(targets.grid(), workspace.window.findChild<ui::RecordGrid*>(QStringLiteral("grdtPersons_targets")));
    auto* plan = workspace.window.findChild<QPushButton*>(QStringLiteral("cmdTargetPositions_PlanTraining"));
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(plan->isEnabled());
    targets.applyReadOnly();
    EXPECT_FALSE(plan->isEnabled());
    EXPECT_TRUE(targets.lookupLists().isEmpty());

    Workspace other;
    TrainingTab training(other);
    other.build(training, "fraTab_Training");
    QStringList lists;
    for (const ui::DataControl* dat : training.lookupLists())
        lists << dat->objectName();
    EXPECT_EQ(lists, (QStringList{"datCourses", "datCourses_Filtered"}));
}
