#pragma once

#include "certifications/TaskBookService.h"
#include "certifications/frmCertifications_Tab.h"

#include <exception>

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
    platform::ui::DataControl* issuersList() const { return datIssuers; }

    bool isValid(int sel) override;
    platform::ui::Answer beforeColUpdate(int col) override;
    platform::ui::Answer beforeUpdate() override;
    // A newly certified task book turns the trainee qualification into the qualified one in its unit.
    void writeWithRecord(platform::ui::WriteUnit& unit) override { mTaskBooks_CertifyInUnit(unit); }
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
    void mTaskBooks_CertifyInUnit(platform::ui::WriteUnit& unit);
    bool mbTaskBooks_Delete();
    void mTaskBook_Failed(const platform::engine::RaisedError& e, const char* procedure, const QString& message, const QString& title);

    double mdPtas_Expire_Warn_mm = 0;
    bool mbTaskBooks_NewlyCertified = false;
    // What the task book's unit did to its trainee qualification (none: nothing tried there), or
    // the failure it met, told after the unit as the rule's own.
    std::optional<CertifyOutcome> mTaskBooks_CertifiedInUnit;
    std::exception_ptr mTaskBooks_CertifyFailure;
};

} // namespace zefra
