#pragma once

#include "platform/ui/ArrayGrid.h"
#include "platform/ui/DataCombo.h"
#include "reports/RptRequest.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class DataControl;
class RecordGrid;
class Timer;
} // namespace platform::ui

// The steps of the report wizard, one class per tab. Each is handed the controls of its page and the
// request it fills; none knows the window. Leaving a filter step checks what its controls hold and
// puts its condition (the values bound) into the request; a refusal comes back as its message, with
// the focus on the control it names.
namespace zefra {

class OrgFilterPanel;

// The wizard's caption, the start of its error sources.
const QString& gsRptReq_Caption();
// The training needs with their positions' titles and functional areas, before any WHERE.
const QString& gsRptReq_TrainingNeedsSql();
// The beep and the box of a step the report does not know.
void gRptReq_StepNotDefined(const QString& title);

// A step's answer to Next: nothing, or the refusal's message.
using RptRefusal = std::optional<QString>;

// Reports: the reports the user may run (a "None" permission hides one; the needs-only mode lists
// the needs reports alone).
class RptReportsStep : public QObject {
public:
    explicit RptReportsStep(platform::ui::ArrayGrid* grdtReports);
    void obtain();
    int count() const { return mReports.rowCount(); }
    // The current row's report, by the program's own name.
    QString reportName() const;
    // The description, only to be read.
    void showDescription();

private:
    platform::ui::ArrayGrid* grdtReports;
    platform::ui::GridArray mReports;
};

// Criteria: the condition typed for the test report.
class RptCriteriaStep : public QObject {
public:
    RptCriteriaStep(QPlainTextEdit* txtWhereCondition, RptRequest& request);
    void fill();

private:
    QPlainTextEdit* txtWhereCondition;
    RptRequest& mRequest;
};

// Finish: the SSN mask (stored in the reports database at once), where the report goes, and the
// display switch that shows the condition instead.
class RptFinishStep : public QObject {
public:
    struct Controls {
        QCheckBox* chkMaskSSN;
        QRadioButton* optDisplayWhereconditionOnly;
        QRadioButton* optPrint_Preview;
        QRadioButton* optPrint_Printer;
    };
    RptFinishStep(Controls controls, RptRequest& request);
    // The display switch, when the settings enable it.
    void obtainDisplaySwitch();
    void enter(); // the stored mask
    void fill();

private:
    void maskClicked();
    Controls c;
    RptRequest& mRequest;
    bool mbSSNMask_Hold = false;
};

// State-NWCG / Orgs: the unit, from the organisation filter panel, taken on Next.
class RptStateOrgsStep : public QObject {
public:
    RptStateOrgsStep(OrgFilterPanel& panel, platform::ui::DataCombo* cbosState_nwcg, platform::ui::DataControl* datNWCGs,
                     RptRequest& request);
    // The report's data filter on the State-NWCG list ("OLA": the user's units only).
    void applyDataFilter(bool ola);
    void prepare();
    void enter();
    // False when the panel refused the unit (it has said why).
    bool leave();

private:
    OrgFilterPanel& mPanel;
    platform::ui::DataCombo* cbosState_nwcg;
    platform::ui::DataControl* datNWCGs;
    RptRequest& mRequest;
};

// Person(s): the persons of the unit and the employment statuses chosen, ticked one by one (a double
// click, several selected rows, Enter on a typed name); the ticked ones listed by name beside.
class RptPersonsStep : public QObject {
public:
    struct Controls {
        platform::ui::ArrayGrid* grdtPersons;
        platform::ui::ArrayGrid* SelGrid;
        QComboBox* cboPC;
        QLabel* lblPersonsCaption;
        QPushButton* cmdClearAll;
        platform::ui::Timer* tmrSelPersons;
    };
    RptPersonsStep(Controls controls, RptRequest& request);
    // The list anew (vbClear: only the caption).
    void obtain(bool vbClear);
    // The list was built for another report: it is built again when the step comes.
    void forget();
    // The employment statuses changed, or the unit: built again when the step comes.
    void forgetIfStale(bool statusesChanged);
    void prepare();
    void clearSelection();
    void toggle();
    // Enter in the type-ahead box: the person its text names.
    void typedEnter();
    int selectedCount() const { return mlPersons_Selected; }
    RptRefusal leave();

private:
    void refreshSelected();
    Controls c;
    RptRequest& mRequest;
    platform::ui::GridArray mxaPersons;
    platform::ui::GridArray mxaSelPersons;
    QList<std::pair<QString, QString>> maSelPersons; // name, person id; in name order
    int mlPersons_Selected = 0;
    int mlSelPersons_Row = 1;
    QString msSQL_Persons; // the unit the list was built with
    bool mbPersonsBuilt = false;
};

// Approval Person / Qualification Level: the level the card prints, and the approval texts stored
// for the next card.
class RptQualLevelStep : public QObject {
public:
    struct Controls {
        platform::ui::DataCombo* cbosQualification_level;
        platform::ui::DataControl* datStandards_picklist;
        QLineEdit* txtApprovedBy;
        QLineEdit* txtDate;
        QLineEdit* txtTitle;
    };
    RptQualLevelStep(Controls controls, RptRequest& request);
    void enter(); // the stored approval texts and today
    RptRefusal leave();
    // The approval texts stored; false when a box holds a character the database refuses (told).
    bool storeCardDefaults();

private:
    Controls c;
    RptRequest& mRequest;
};

// A code and risk type from a list (Job Code, Course Code): a pick fills the risk type and title,
// Enter in the code or the risk type looks the pair up.
class RptCodeStep : public QObject, private platform::ui::ComboEvents {
public:
    struct Controls {
        platform::ui::DataCombo* combo;
        QLineEdit* risk;
        QLineEdit* title;
        platform::ui::DataControl* data;
    };
    struct Columns {
        QString table, code, risk, title;
    };
    RptCodeStep(Controls controls, Columns columns, RptRequest& request);
    RptRefusal leave();

protected:
    // The pair as chosen, in the list: its conditions into the request.
    virtual void fill(const QString& code, const QString& risk) = 0;
    // What the refusals name ("Job Code / Risk Type").
    virtual QString what() const = 0;
    RptRequest& mRequest;

private:
    int comboKeyDown(platform::ui::DataCombo& combo, int keyCode, int shift) override;
    void chosen();
    void lookUp();
    virtual void forget() = 0;
    Controls c;
    Columns mColumns;
};

class RptJobCodeStep : public RptCodeStep {
public:
    RptJobCodeStep(Controls controls, RptRequest& request);

private:
    void fill(const QString& code, const QString& risk) override;
    void forget() override;
    QString what() const override;
};

class RptCourseCodeStep : public RptCodeStep {
public:
    RptCourseCodeStep(Controls controls, RptRequest& request);

private:
    void fill(const QString& code, const QString& risk) override;
    void forget() override;
    QString what() const override;
};

// Scheduled Course: the course selected in the schedule.
class RptScheduledCourseStep : public QObject {
public:
    RptScheduledCourseStep(platform::ui::RecordGrid* grdtScheduled_training, platform::ui::DataControl* datScheduled_training,
                           RptRequest& request);
    RptRefusal leave();

private:
    platform::ui::RecordGrid* grdtScheduled_training;
    platform::ui::DataControl* datScheduled_training;
    RptRequest& mRequest;
};

// Training Needs: the need selected among those of the unit.
class RptTrainingNeedsStep : public QObject {
public:
    RptTrainingNeedsStep(platform::ui::RecordGrid* grdtTraining_Needs, platform::ui::DataControl* datTraining_needs,
                         RptRequest& request);
    // The needs of the request's unit (vbClear: none, the list disabled).
    void obtain(bool vbClear);
    void prepare();
    RptRefusal leave();

private:
    platform::ui::RecordGrid* grdtTraining_Needs;
    platform::ui::DataControl* datTraining_needs;
    RptRequest& mRequest;
    QString msSQL_TrainingNeeds; // the unit the list was built with
    bool mbTrainingNeedsBuilt = false;
};

// Employment Status: the statuses ticked (none: every status).
class RptEmploymentStatusStep : public QObject {
public:
    RptEmploymentStatusStep(platform::ui::ArrayGrid* grdEmpStatus, QPushButton* cmdClearEmpStatus,
                            platform::ui::Timer* tmrSelEmpStatus, RptRequest& request);
    // Every status unticked; a failure lets out.
    void obtain();
    // True when the condition differs from the one taken before.
    bool leave();

private:
    void flip();
    platform::ui::ArrayGrid* grdEmpStatus;
    RptRequest& mRequest;
    platform::ui::GridArray mxaEmpStatus;
};

// Incidents: one incident, ticked.
class RptIncidentsStep : public QObject {
public:
    RptIncidentsStep(platform::ui::ArrayGrid* grdIncidents, RptRequest& request);
    // Every incident unticked; a failure lets out.
    void obtain();
    void forget() { mbIncident_Ticked = false; }
    // False while none is ticked.
    bool leave();

private:
    void toggle();
    platform::ui::ArrayGrid* grdIncidents;
    RptRequest& mRequest;
    platform::ui::GridArray mxaIncidents;
    bool mbIncident_Ticked = false;
};

} // namespace zefra
