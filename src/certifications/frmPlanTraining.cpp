/*
 * Lists the prerequisite courses still to be planned for one person and target position, and gives
 * the selected ones a common planned date. gbPlanTraining_Open passes the person, job code and
 * risk type as properties; load() shows the position and reads the list from them, so they must be
 * set before it runs. The button's handler checks the selection and the date, asks for
 * confirmation, stores the training and reads the list again. A flag left on the dialog tells the
 * opener whether training was planned.
 */
#include "certifications/frmPlanTraining.h"

#include "certifications/PrereqRules.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

const QString kCaption = QStringLiteral("Zefra Plan Training");
// What the box returns while nothing is typed under the mask "##/##/####". It has to change
// together with that mask, or an untouched box would be taken for a wrong date.
const QString kEmptyDate = QStringLiteral("__/__/____");

using forms::control;
using S = frmPlanTraining;

// The list starts with the query built from empty arguments; mObtain_Jobs_prereq_training()
// replaces it once person and position are known. The constructor hides the grid's first two
// columns by position, so they must stay first.
QList<forms::Control> controls()
{
    const char* f = "fraTargetPosition";
    return {
        control(&S::fraTargetPosition, {.name = f, .at = {120, 60, 9000, 720}, .caption = "Target Position"}),
        control(&S::lblJob_Code, {.name = "lblJob_Code", .at = {180, 330, 1000, 255}, .caption = "Job Code:", .parent = f}),
        control(&S::txtJob_Code, {.name = "txtJob_Code", .at = {1220, 300, 1500, 300}, .parent = f}),
        control(&S::lblJob_risk_type, {.name = "lblJob_risk_type", .at = {3120, 330, 1100, 255}, .caption = "Risk Type:", .parent = f}),
        control(&S::txtJob_risk_type, {.name = "txtJob_risk_type", .at = {4260, 300, 1500, 300}, .parent = f}),
        control(&S::datJobs_prereq_training, {.name = "datJobs_prereq_training", .table = "tbl_zefra_jobs_prereq_training",
                                              .source = gsPlanTraining_ListSql({})}),
        control(&S::grdtJobs_prereq_training,
                {.name = "grdtJobs_prereq_training", .at = {120, 900, 9000, 3300}, .caption = "Training to Plan",
                 .data = "datJobs_prereq_training",
                 .columns = {{.caption = "jpt_job_code", .field = "jpt_job_code", .width = 1200},
                             {.caption = "jpt_risk_type", .field = "jpt_risk_type", .width = 1200},
                             {.caption = "Course Code", .field = "jpt_p_course_code", .width = 1300},
                             {.caption = "Risk Type", .field = "jpt_p_course_risk_type", .width = 900},
                             {.caption = "Course Title", .field = "course_title", .width = 3200},
                             {.caption = "Type", .field = "jpt_p_type", .width = 1100,
                              .valueItems = {{"Required", "RT"}, {"Suggested", "ST"}}},
                             {.caption = "Standard", .field = "jpt_standard", .width = 1200}}}),
        control(&S::lblPlanned_Date, {.name = "lblPlanned_Date", .at = {120, 4410, 1500, 255}, .caption = "* Planned Date:"}),
        control(&S::txtPlanned_Date, {.name = "txtPlanned_Date", .at = {1680, 4380, 1300, 300}}),
        control(&S::cmdPlanSelectedTraining,
                {.name = "cmdPlanSelectedTraining", .at = {3240, 4330, 2600, 400}, .caption = "Pl&an Selected Training"}),
    };
}

// The button's and the grid's names as the messages quote them.
QString buttonName(const QPushButton* button) { return gsStr_RemoveEach(button->text(), {QStringLiteral("&")}); }

} // namespace

frmPlanTraining::frmPlanTraining(QWidget* parent) : ShellDialog(ScreenGuard::object(QStringLiteral("frmPlanTraining")), parent)
{
    setObjectName(QStringLiteral("frmPlanTraining"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(formFont(8.25, false));
    // Creates the controls and fills the member pointers, so everything below that touches a
    // control has to follow it.
    forms::build(this, controls());
    setClientTwips(9360, 4980);

    // The position is only shown.
    for (QLineEdit* box : {txtJob_Code, txtJob_risk_type}) {
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Keeps the two boxes out of the tab order; the button colour as their background shows
        // that they take no input.
        box->setFocusPolicy(Qt::NoFocus);
        QPalette face = box->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        box->setPalette(face);
    }
    datJobs_prereq_training->setReadOnly(true);
    datJobs_prereq_training->setVisible(false);
    ui::RecordGrid* g = grdtJobs_prereq_training;
    g->columns().setHeadLines(2);
    // The grid serves only to select courses. Training rows are written by glPlanTraining_Plan,
    // not through this grid or its data control.
    g->permissions().setAllowAddNew(false);
    g->permissions().setAllowUpdate(false);
    g->permissions().setAllowDelete(false);
    g->column(0)->setVisible(false);
    g->column(1)->setVisible(false);
    txtPlanned_Date->setMask(QStringLiteral("##/##/####"));
    txtPlanned_Date->setFormat(QStringLiteral("mm/dd/yyyy"));
    ui::onFocusLeave(txtPlanned_Date, [this] { txtPlanned_Date_LostFocus(); });
    // Any change to the text lifts the earlier refusal, so a corrected date is checked again when
    // the box next loses the focus.
    connect(txtPlanned_Date, &ui::MaskedEdit::maskedTextChanged, this, [this] { mbPlannedDateRefused = false; });

    connect(cmdPlanSelectedTraining, &QPushButton::clicked, this, [this] { cmdPlanSelectedTraining_Click(); });
    connect(lblPlanned_Date, &ClickLabel::pressed, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button == Qt::RightButton)
            gDatePanel_ForMaskedBox(txtPlanned_Date, lblPlanned_Date, mbAGO_ReadOnly());
    });
    // From here on, failures in the data control and the grid arrive at dataError() and error() of
    // this dialog.
    datJobs_prereq_training->setEvents(this);
    g->setEvents(this);
}

int frmPlanTraining::dataError(ui::DataControl&, int dataErr)
{
    gError_Handler(dataErr, kCaption + QStringLiteral(".datJobs_prereq_training_Error"));
    return ui::kDataErrContinue;
}

int frmPlanTraining::error(ui::RecordGrid&, int dataErr)
{
    gError_Handler(dataErr, kCaption + QStringLiteral(".grdtJobs_prereq_training_Error"));
    return ui::kDataErrContinue;
}

// The list is read last, after gApplyDatabase and with the position already in the boxes. A failed
// read is reported inside mObtain_Jobs_prereq_training() and does not stop the dialog from
// opening.
bool frmPlanTraining::load()
{
    gCenterForm(this);
    mAGO_Apply();
    gApplyDatabase(this);
    txtJob_Code->setText(Job_Code);
    txtJob_risk_type->setText(Job_risk_type);
    mObtain_Jobs_prereq_training();
    return true;
}

// A read-only user can still look through the list; only the button that stores training is
// switched off.
void frmPlanTraining::mAGO_Apply()
{
    if (mbAGO_ReadOnly())
        cmdPlanSelectedTraining->setEnabled(false);
}

void frmPlanTraining::mObtain_Jobs_prereq_training()
{
    try {
        datJobs_prereq_training->setRecordSource(gsPlanTraining_ListSql({Person_id, Job_Code, Job_risk_type}));
        datJobs_prereq_training->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mObtain_Jobs_prereq_training_Error"));
    }
}

// Empty means no text at all or the bare mask. A date begun and left, such as "12/__/____", is not
// empty and goes on to validation.
bool frmPlanTraining::mbPlannedBoxEmpty() const
{
    const QString text = txtPlanned_Date->maskedText();
    return text.isEmpty() || text == kEmptyDate;
}

// A blank box passes, so the user can move through the dialog before entering a date; the button
// asks for one itself. An empty message from gsDate_Validate means the date is accepted.
bool frmPlanTraining::mbPlanned_Date_IsValid()
{
    if (mbPlannedBoxEmpty())
        return true;
    const QString message = gsDate_Validate(txtPlanned_Date->maskedText(), false);
    if (message.isEmpty())
        return true;
    gSound_Beep(1);
    // Turns the label "* Planned Date:" into "* Planned Date" for the message title.
    const QString label = gsStr_RemoveEach(lblPlanned_Date->text(), {QStringLiteral("&"), QStringLiteral(":")});
    ui::msgBox(message, ui::OKOnly | ui::Exclamation, label + QStringLiteral(" -- Edit Warning"));
    return false;
}

// The century is completed before the check, so that validation sees the finished date.
void frmPlanTraining::txtPlanned_Date_LostFocus()
{
    gMaskDate_CompleteCentury(*txtPlanned_Date);
    // A date already refused and not changed since is not refused twice; the button says it again.
    if (mbPlannedDateRefused)
        return;
    // The flag keeps the user from being held in the box: the first departure with a bad date
    // brings the message and returns the focus, while a second with the same text passes quietly.
    if (!mbPlanned_Date_IsValid()) {
        mbPlannedDateRefused = true;
        // The focus comes back once the move that took it away is over.
        QMetaObject::invokeMethod(txtPlanned_Date, [box = txtPlanned_Date] { box->setFocus(); }, Qt::QueuedConnection);
    }
}

// The checks run from selection to date to confirmation, and each one that fails puts the focus
// where the user has to act. Nothing is stored before the answer Yes.
void frmPlanTraining::cmdPlanSelectedTraining_Click()
{
    ui::RecordGrid* g = grdtJobs_prereq_training;
    // Drops the access-key mark, so "Pl&an Selected Training" is quoted as "Plan Selected
    // Training".
    const QString c = buttonName(cmdPlanSelectedTraining);
    const QString grid = g->caption();
    const QString dateTitle = lblPlanned_Date->text() + QStringLiteral(" -- Edit Warning");
    // Taken once, so the number in the confirmation and the courses stored come from the same
    // selection.
    const QList<eng::Bookmark> selected = g->selection().bookmarks();
    if (selected.isEmpty()) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("You must select the '") + grid + QStringLiteral("' that you would like to '") + c +
                       QStringLiteral("' for."),
                   ui::OKOnly | ui::Exclamation, c);
        g->setFocus();
        return;
    }
    // Needs its own test because mbPlanned_Date_IsValid() lets a blank box pass.
    if (mbPlannedBoxEmpty()) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("You must enter a Planned Date"), ui::OKOnly | ui::Exclamation, dateTitle);
        txtPlanned_Date->setFocus();
        return;
    }
    // Checked again although leaving the box already did so, since a refused date can still be
    // standing there unchanged.
    const QString invalid = gsDate_Validate(txtPlanned_Date->maskedText(), false);
    if (!invalid.isEmpty()) {
        gSound_Beep(1);
        ui::msgBox(invalid, ui::OKOnly | ui::Exclamation, dateTitle);
        txtPlanned_Date->setFocus();
        return;
    }
    gSound_Beep(1);
    const int answer = ui::msgBox(QStringLiteral("Are you sure you want to '") + c + QStringLiteral("' for the ") +
                                      QString::number(selected.size()) + QStringLiteral(" '") + grid + QStringLiteral("' ") +
                                      QStringLiteral("you have selected?"),
                                  ui::YesNo | ui::Exclamation, c + QStringLiteral(" -- Confirmation"));
    if (answer != ui::Yes)
        return;
    mbTrainingActuallyPlanned = true;
    try {
        // Course keys are collected before the refresh below, which replaces the rows the
        // bookmarks refer to. The cells are found by field name, so the column order does not
        // matter here.
        QList<CourseKey> courses;
        for (const eng::Bookmark& bm : selected)
            courses << CourseKey{g->columns().byField(QStringLiteral("jpt_p_course_code"))->cellText(bm),
                                 g->columns().byField(QStringLiteral("jpt_p_course_risk_type"))->cellText(bm)};
        const auto planned = rt::parseDate(txtPlanned_Date->maskedText().trimmed());
        // One call carries all the courses with a single planned date, user and time stamp.
        glPlanTraining_Plan(Person_id, courses, planned.value_or(QDate()), gsUser_Id, rt::Clock::now());
        datJobs_prereq_training->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".cmdPlanSelectedTraining_Click_Error"));
        // Leaves after a reported failure, so the message that the training has been planned does
        // not appear.
        return;
    }
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("The Training you selected has been planned.") + gsCrLf(2) + QStringLiteral("When you close this Message Box, the ") +
                   QStringLiteral(" '") + grid + QStringLiteral("' Grid will ") + QStringLiteral("be Refreshed to reflect these changes."),
               ui::OKOnly | ui::Information, c);
}

// The result travels through the callback, which writes into the local variable by reference, so
// it has to run before openScreen returns; if it is not called, the answer stays false.
bool gbPlanTraining_Open(QWidget* owner, const QVariant& personId, const QString& jobCode, const QString& riskType)
{
    bool planned = false;
    ScreenOpen request;
    request.name = QStringLiteral("frmPlanTraining");
    // These names are the dialog's Q_PROPERTY names and must change together with them. A null
    // person id becomes an empty string.
    request.args = {{QStringLiteral("Person_id"), personId.toString()},
                    {QStringLiteral("Job_Code"), jobCode},
                    {QStringLiteral("Job_risk_type"), riskType}};
    request.title = QStringLiteral("Plan Training");
    request.owner = owner;
    // The property is looked up by its text name; a misspelt one would give an invalid QVariant,
    // which toBool() turns into false without any error.
    request.afterShow = [&planned](QWidget* screen) { planned = screen->property("TrainingActuallyPlanned").toBool(); };
    openScreen(request);
    return planned;
}

} // namespace zefra
