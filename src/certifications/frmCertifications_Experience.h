#pragma once

#include "certifications/frmCertifications_Tab.h"

class QMenu;

namespace zefra {

// The Experience tab: assignments worked in a position on an incident, and the currency update each
// saved row runs on the person's qualifications.
class ExperienceTab : public CertificationsTab {
    Q_OBJECT
public:
    explicit ExperienceTab(CertificationsWorkspace& workspace);

    QList<forms::Control> controls();
    void build();

    bool isValid(int sel) override;
    platform::ui::Answer beforeColUpdate(int col) override;
    void keyDown(int keyCode) override;
    PositionColumns positionColumns() const override;
    void lookupsRefreshed() override;
    // Each verb may warn of the currency update again.
    void beforeVerb() override { mbCurrencyWarningShown = false; }
    // The person's qualifications follow the row, in the unit of its write.
    void writeWithRecord(platform::ui::WriteUnit& unit) override { m_grdtPersons_experience_CurrencyUpdate_pq(unit); }
    // Its look-up lists, read again with the others.
    QList<platform::ui::DataControl*> lookupLists() const override { return {datExp_types, datIncidents}; }

    platform::ui::RecordGrid* grdtPersons_experience = nullptr;
    platform::ui::DataControl* datPersons_experience = nullptr;
    platform::ui::DataControl* datExp_types = nullptr;
    platform::ui::DataControl* datIncidents = nullptr;
    platform::ui::DataControl* datEvaluations = nullptr;
    platform::ui::DropDownGrid* ddtExp_types = nullptr;
    platform::ui::DropDownGrid* ddtIncidents = nullptr;
    platform::ui::DropDownGrid* ddtEvaluations = nullptr;
    QMenu* mnuIncident = nullptr;

private:
    QString mIncidentName(const QString& incident, QVariant* startDate = nullptr);
    void m_grdt_IncidentInfo_FmtFromIncidents(const platform::ui::ListRow& incident);
    void m_grdt_IncidentInfo_SearchAndFmtFromIncidents(bool setDate);
    void m_grdtPersons_experience_CurrencyUpdate_pq(platform::ui::WriteUnit& unit);
    void mouseDown(int button, int x, int y);

    QHash<QString, std::pair<QString, QVariant>> mIncidents; // upper-cased number -> name, start date
    bool mbIncidentsRead = false;
    bool mbCurrencyWarningShown = false;
};

} // namespace zefra
