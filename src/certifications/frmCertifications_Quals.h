#pragma once

#include "certifications/frmCertifications_Tab.h"

class QAction;
class QMenu;

namespace zefra {

// The Qualifications tab: the positions a person is qualified for, with their effective and
// expiration dates, certifier and level; the expiration date recalculated from the position's
// certification period.
class QualificationsTab : public CertificationsTab {
    Q_OBJECT
public:
    explicit QualificationsTab(CertificationsWorkspace& workspace);

    // Its controls, made with the window's own (the grid on the tab's page).
    QList<forms::Control> controls();
    void build();
    // The months before expiry an expiration date shows in yellow.
    void setWarnMonths(double months) { mdPq_Expire_Warn_mm = months; }

    bool isValid(int sel) override;
    platform::ui::Answer beforeColUpdate(int col) override;
    void keyDown(int keyCode) override;
    PositionColumns positionColumns() const override;
    void lookupsRefreshed() override;
    QList<platform::ui::DataControl*> lookupLists() const override { return {datStandards_picklist, datQual_types}; }

    platform::ui::DataControl* datPersons_Quals = nullptr;
    platform::ui::DataControl* datQual_types = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DropDownGrid* ddtQual_Types = nullptr;
    platform::ui::DropDownGrid* ddtStandards_picklist = nullptr;
    platform::ui::RecordGrid* grdtPersons_Quals = nullptr;
    QMenu* mnuEffectiveDate = nullptr;
    QAction* mnuEffectiveDate_Select = nullptr;
    QAction* mnuEffectiveDate_Recalc = nullptr;
    QMenu* mnuExpirationDate = nullptr;
    QAction* mnuExpirationDate_Recalc = nullptr;

private:
    void mouseDown(int button, int x, int y);
    void mRecalc_pe_expiration_date();

    double mdPq_Expire_Warn_mm = 0;
};

} // namespace zefra
