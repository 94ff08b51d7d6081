#pragma once

#include "certifications/TaskBookService.h"
#include "certifications/frmCertifications_Tab.h"

#include <QList>

#include <functional>

class QMenu;

namespace platform::engine {
class RaisedError;
}

namespace zefra {

// The Task Books tab: a person's training for a position, and what each save or delete of a task
// book does to the person's qualifications and target positions.
class TaskBooksTab : public CertificationsTab {
    Q_OBJECT
public:
    explicit TaskBooksTab(CertificationsWorkspace& workspace);

    QList<forms::Control> controls();
    void build();
    // The months before expiry an expiration date shows in yellow.
    void setWarnMonths(double months) { mdPtas_Expire_Warn_mm = months; }
    // Its look-up list, read again with the others.
    QList<platform::ui::DataControl*> lookupLists() const override { return {datIssuers}; }

    bool isValid(int sel) override;
    platform::ui::Answer beforeColUpdate(int col) override;
    platform::ui::Answer beforeUpdate() override;
    // The questions of the rules that follow a task book's write, asked before its unit opens.
    void answersBeforeWrite() override;
    // The rules' qualification and target position rows, written in the task book's unit.
    void writeWithRecord(platform::ui::WriteUnit& unit) override { mTaskBooks_RulesInUnit(unit); }
    void keyDown(int keyCode) override;
    PositionColumns positionColumns() const override;

    platform::ui::RecordGrid* grdtPersons_taskbooks = nullptr;
    platform::ui::DataControl* datPersons_taskbooks = nullptr;
    platform::ui::DataControl* datIssuers = nullptr;
    platform::ui::DropDownGrid* ddtIssuers = nullptr;
    QMenu* mnuPtasInitiatedDate = nullptr;
    QMenu* mnuPtasExpirationDate = nullptr;

private:
    void mRecalc_ptas_expiration_date();
    void mTaskBooks_AfterUpdate();
    // The task book as written (its columns at the recordset's last-modified row).
    TaskBookFacts mTaskBooks_WrittenFacts() const;
    void mTaskBooks_RulesInUnit(platform::ui::WriteUnit& unit);
    // A rule's failure in the unit, told with the rest once it has committed.
    void mTaskBooks_FailedInUnit(const char* procedure, const QString& message, const QString& title);
    bool mbTaskBooks_Delete();
    void mTaskBook_Failed(const platform::engine::RaisedError& e, const char* procedure, const QString& message, const QString& title);

    double mdPtas_Expire_Warn_mm = 0;
    bool mbTaskBooks_NewlyCertified = false;
    // What the person answered before the task book's unit opened.
    struct Answers {
        bool addTarget = false;     // an open task book: the target position offered and wanted
        bool addQualified = false;  // certified, with neither trainee nor qualified row: wanted
        bool certifyFailed = false; // certified: its question could not be asked (reported)
        bool deleteTarget = false;  // certified: the target position to go
    };
    Answers mTaskBooks_Answers;
    // What the rules in the unit have to tell, in their order, told once it has committed (a unit
    // that rolls back tells nothing of them); and the tabs whose rows they changed.
    QList<std::function<void()>> mTaskBooks_Told;
    QList<CertificationsTabIndex> mTaskBooks_Changed;
};

} // namespace zefra
