/*
 * Describes, creates and runs the boxes of a person's record: name, organisation unit, station,
 * availability and personal data. The form descriptions come first, and their make functions fill
 * this object's widget pointers. setUp then binds the boxes to the persons data control, and
 * attach installs the event filter, the signals and the unit pick lists. From there on, leaving a
 * changed field leads through mField_Exit to mbIsValid, which takes a snapshot of the screen, has
 * it checked and tells the user. Availability and sex live in hidden bound boxes that the option
 * buttons merely mirror. Before a save, prepareWrite turns the shown texts into the values to
 * store.
 */
#include "persons/PersonOrgBoxes.h"

#include "foundation/DateValidation.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Form.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/Permissions.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/UnitCodes.h"
#include "foundation/modGridHelpers.h"
#include "persons/PersonStation.h"
#include "persons/StationRules.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Format.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"

#include <QColor>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>
#include <tuple>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

using B = PersonOrgBoxes;

// One text for the two station labels and the four address boxes, so the hint reads the same
// wherever the mouse rests in that block. It speaks of saving because obtainStation looks the
// address up from the saved unit.
const QString kStationTip = QStringLiteral("Save Record to retrieve Station Address; Right-click to Edit");

// Tags: D and N limit the box to its column and say whether Duplicate copies it; Y only copies.
const QString kTagD = QStringLiteral("|>Duplicate=Yes<||>LengthField=DataField<||>DataSource=datPersons<|");
const QString kTagN = QStringLiteral("|>Duplicate=No<||>LengthField=DataField<||>DataSource=datPersons<|");
// Without the LengthField part the tag sets no length limit, so it suits combos, hidden boxes and
// masked dates as well as the memo.
const QString kTagY = QStringLiteral("|>Duplicate=Yes<|");

// The text for a date box: a date or date-time gives month, day and year, so 7 March 2024 becomes
// 03/07/2024. Null and values of other types give an empty string, which showRecord uses for the
// empty mask.
QString shownDate(const QVariant& v)
{
    // The stored type decides, not whether the value could be converted: a text that merely looks
    // like a date shows as empty.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return rt::format(v, QStringLiteral("mm/dd/yyyy"));
    return QString();
}

// Both jet port combos list the same codes.
QList<forms::Column> jetPortColumns()
{
    return {{.caption = "Code", .field = "jet_port_abbrev", .width = 900}, {.caption = "Name", .field = "jet_port_name", .width = 2500}};
}

} // namespace

// Keeps only the caption and the hooks. The widget pointers get their values when the make
// functions of the descriptions run, so nothing that touches a box may be called before that.
PersonOrgBoxes::PersonOrgBoxes(QString caption, Hooks hooks) : mCaption(std::move(caption)), mHooks(std::move(hooks)) {}

PersonOrgBoxes::~PersonOrgBoxes() = default;

// Completes a description with a make function that creates a W under the given parent and stores
// it in the named member. This is how the rest of the class gets its typed pointers without
// searching by name. The function captures this object, which must therefore still exist when the
// form builds the controls.
template <class W>
forms::Control PersonOrgBoxes::control(W* PersonOrgBoxes::*member, forms::Control c)
{
    c.make = [this, member](QWidget*, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        this->*member = w;
        return w;
    };
    return c;
}

// The same for a member of a control array. The description keeps the array's own index while the
// pointer goes into a slot counted from 0: index 3 with base 1 lands in slot 2. Index minus base
// must lie between 0 and 3, because the slot is not checked.
template <class W>
forms::Control PersonOrgBoxes::item(std::array<W*, 4> PersonOrgBoxes::*member, int index, int base, forms::Control c)
{
    c.index = index;
    const auto slot = static_cast<std::size_t>(index - base);
    c.make = [this, member, slot](QWidget*, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        (this->*member)[slot] = w;
        return w;
    };
    return c;
}

// Shorthand for a caption label; its text is also read later, for editor titles and for the delete
// question.
forms::Control PersonOrgBoxes::label(QLabel* PersonOrgBoxes::*member, const char* name, forms::Twips at, const char* caption, const char* parent)
{
    return control(member, {.name = name, .at = at, .caption = caption, .parent = parent});
}

// The data controls behind the combos, plus the one for the station. They carry the names that the
// combos' data entries refer to, so renaming one here means renaming it there. datStation_info
// starts without a source, because its query depends on the person shown and is set by
// obtainStation.
QList<forms::Control> PersonOrgBoxes::lists()
{
    QList<forms::Control> out{
        control(&B::datEmployment_Statuses, {.name = "datEmployment_Statuses", .table = "tbl_zefra_employment_statuses",
                                             .source = eng::SqlFragment("SELECT * FROM tbl_zefra_employment_statuses ORDER BY 1")}),
        control(&B::datJet_Ports, {.name = "datJet_Ports", .table = "tbl_zefra_jet_ports",
                                   .source = eng::SqlFragment("SELECT * FROM tbl_zefra_jet_ports ORDER BY 1")}),
        control(&B::datNWCGs, {.name = "datNWCGs", .table = "tbl_zefra_nwcgs", .source = eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs")}),
        control(&B::datStation_info, {.name = "datStation_info", .table = "tbl_zefra_station_info"}),
    };
    // Level 2, for example, reads tbl_zefra_orgs_level2 and drops the '(Wildcard)' row, so that
    // entry cannot be picked as a person's unit. One arg call replaces every %1 in the text. Rows
    // whose code is Null drop out too, since in SQL a comparison with Null is not true.
    for (int n = 1; n <= 4; ++n) {
        out << item(&B::datOrgs_Level, n, 1,
                    {.name = "datOrgs_Level", .table = QStringLiteral("tbl_zefra_orgs_level%1").arg(n),
                     .source = eng::SqlFragment(QStringLiteral("select * from tbl_zefra_orgs_level%1 where org_level%1_abbrev <> "
                                                               "'(Wildcard)' order by 1")
                                                    .arg(n))});
    }
    return out;
}

// The four frames from top to bottom. The caller's phone controls are passed through to the middle
// frame, the only one with a part described elsewhere.
QList<forms::Control> PersonOrgBoxes::controls(const QList<forms::Control>& phoneGrid)
{
    return topFrame() + unitFrame() + middleFrame(phoneGrid) + bottomFrame();
}

QList<forms::Control> PersonOrgBoxes::topFrame()
{
    // The frame's name serves twice: as the name of the first entry and as the parent of the
    // entries after it. The frame stands first in the list so that it precedes the controls that
    // name it.
    const char* f = "fraTop";
    return {
        control(&B::fraTop, {.name = f, .at = {60, 330, 10485, 1350}}),
        label(&B::lblPerson_Id, "lblPerson_Id", {60, 250, 1140, 255}, "* Person Id:", f),
        control(&B::medPerson_Id, {.name = "medPerson_Id", .at = {1260, 220, 1260, 300}, .parent = f}),
        control(&B::lblName, {.name = "lblName", .at = {2640, 250, 840, 255}, .caption = "* Name:", .parent = f, .tip = "Last, First Mid"}),
        control(&B::txtLast_Name, {.name = "txtLast_Name", .at = {3540, 220, 2400, 300}, .parent = f, .tip = "Last Name"}),
        control(&B::txtFirst_Name, {.name = "txtFirst_Name", .at = {6000, 220, 2100, 300}, .parent = f, .tip = "First Name"}),
        control(&B::txtMiddle_Initial, {.name = "txtMiddle_Initial", .at = {8160, 220, 420, 300}, .parent = f, .tip = "Middle Initial"}),
        label(&B::lblQuals_Updated, "lblQuals_Updated", {60, 620, 1500, 255}, "Quals Updated:", f),
        control(&B::txtQuals_Updated, {.name = "txtQuals_Updated", .at = {1620, 590, 1260, 300}, .parent = f}),
        label(&B::lblReview_Date, "lblReview_Date", {2940, 620, 1380, 255}, "Review Date:", f),
        control(&B::txtReview_Date, {.name = "txtReview_Date", .at = {4380, 590, 1260, 300}, .parent = f}),
        label(&B::lblAnt_Separation_Date, "lblAnt_Separation_Date", {5700, 620, 3300, 255}, "     Anticipated Separation Date:", f),
        control(&B::txtAnt_Separation_Date, {.name = "txtAnt_Separation_Date", .at = {9060, 590, 1260, 300}, .parent = f}),
        label(&B::lblJob_Title, "lblJob_Title", {60, 990, 1080, 255}, "Job Title:", f),
        control(&B::txtJob_Title, {.name = "txtJob_Title", .at = {1200, 960, 4440, 300}, .parent = f}),
        label(&B::lblEmployment_Status, "lblEmployment_Status", {5760, 990, 1080, 255}, "Emp Stat:", f),
        control(&B::cbosEmployment_Status, {.name = "cbosEmployment_Status", .at = {6900, 960, 2400, 300}, .parent = f,
                                            .data = "datEmployment_Statuses",
                                            .columns = {{.caption = "Employment Status", .field = "employment_status_abbrev", .width = 1600},
                                                        {.caption = "Description", .field = "employment_status_desc", .width = 3000}}}),
    };
}

// The unit combos on the left, the station and home addresses on the right. txtStation_id and
// txtHiddenSearchName have no position, since setUp hides them; they hold values that other
// methods need.
QList<forms::Control> PersonOrgBoxes::unitFrame()
{
    const char* f = "fraMiddle1";
    QList<forms::Control> out{
        control(&B::fraMiddle1, {.name = f, .at = {60, 1720, 10485, 1800}}),
        label(&B::lblState_nwcg, "lblState_nwcg", {60, 250, 1500, 255}, "* State-NWCG:", f),
        control(&B::cbosState_nwcg, {.name = "cbosState_nwcg", .at = {1620, 220, 1800, 285}, .parent = f, .data = "datNWCGs",
                                     .columns = {{.caption = "State-NWCG", .field = "state_nwcg", .width = 1300},
                                                 {.caption = "Name", .field = "state_nwcg_name", .width = 2500},
                                                 {.caption = "Geographic Area", .field = "nwcg_geograpnic_area", .width = 1800}}}),
    };
    for (int n = 1; n <= 4; ++n) {
        const QString lv = QString::number(n);
        // Rows are 300 apart below the State-NWCG combo at 220: level 1 sits at 520 and level 4 at
        // 1420. Each label lies 30 lower than its combo, so level 1's label is at 550.
        const int top = 220 + n * 300;
        out << item(&B::lblOrg_Level, n, 1, {.name = "lblOrg_Level", .at = {60, top + 30, 1500, 255}, .caption = "* Org Level " + lv + ":", .parent = f});
        // The combo refers to its list by name and index: combo 2 takes datOrgs_Level(2), which
        // lists() describes with the same index.
        out << item(&B::cbosOrg_Level, n, 1,
                    {.name = "cbosOrg_Level", .at = {1620, top, 1800, 285}, .parent = f, .data = QStringLiteral("datOrgs_Level(%1)").arg(n),
                     .columns = {{.caption = "Org Level " + lv + " Code", .field = "org_level" + lv + "_abbrev", .width = 1500},
                                 {.caption = "Org Level " + lv + " Name", .field = "org_level" + lv + "_name", .width = 2500}}});
    }
    out += QList<forms::Control>{
        control(&B::lblStation_address_line1, {.name = "lblStation_address_line1", .at = {3600, 250, 1500, 255}, .caption = "Station Address:",
                                               .parent = f, .tip = kStationTip}),
        control(&B::txtStation_address_line1, {.name = "txtStation_address_line1", .at = {5160, 220, 5200, 285}, .parent = f, .tip = kStationTip}),
        control(&B::lblStation_address_city, {.name = "lblStation_address_city", .at = {3600, 550, 1500, 255}, .caption = "City, State, Zip:",
                                              .parent = f, .tip = kStationTip}),
        control(&B::txtStation_address_city, {.name = "txtStation_address_city", .at = {5160, 520, 2600, 285}, .parent = f, .tip = kStationTip}),
        control(&B::txtStation_address_state, {.name = "txtStation_address_state", .at = {7800, 520, 1000, 285}, .parent = f, .tip = kStationTip}),
        control(&B::txtStation_address_zip, {.name = "txtStation_address_zip", .at = {8840, 520, 1500, 285}, .parent = f, .tip = kStationTip}),
        control(&B::txtStation_id, {.name = "txtStation_id", .parent = f}),
        label(&B::lblHome_Address_Line1, "lblHome_Address_Line1", {3600, 850, 1500, 255}, "Home Address:", f),
        control(&B::txtHome_Address_Line1, {.name = "txtHome_Address_Line1", .at = {5160, 820, 5200, 285}, .parent = f}),
        label(&B::lblHome_address_city, "lblHome_address_city", {3600, 1150, 1500, 255}, "City, State, Zip:", f),
        control(&B::txtHome_address_city, {.name = "txtHome_address_city", .at = {5160, 1120, 2600, 285}, .parent = f}),
        control(&B::txtHome_address_state, {.name = "txtHome_address_state", .at = {7800, 1120, 1000, 285}, .parent = f}),
        control(&B::txtHome_address_zip, {.name = "txtHome_address_zip", .at = {8840, 1120, 1500, 285}, .parent = f}),
        label(&B::lblElectronic_Address, "lblElectronic_Address", {3600, 1450, 1500, 255}, "E-Mail:", f),
        control(&B::txtElectronic_Address, {.name = "txtElectronic_Address", .at = {5160, 1420, 5200, 285}, .parent = f}),
        control(&B::txtHiddenSearchName, {.name = "txtHiddenSearchName", .parent = f}),
    };
    return out;
}

// The middle frame: the phone grid, then the availability and the jet ports.
QList<forms::Control> PersonOrgBoxes::middleFrame(const QList<forms::Control>& phoneGrid)
{
    const char* f = "fraMiddle2";
    return QList<forms::Control>{control(&B::fraMiddle2, {.name = f, .at = {60, 3540, 10485, 1700}})} + phoneGrid + QList<forms::Control>{
        label(&B::lblAvailable, "lblAvailable", {4400, 250, 1140, 255}, "Available?:", f),
        control(&B::optAvailable_Yes, {.name = "optAvailable_Yes", .at = {5580, 220, 480, 285}, .caption = "Y", .parent = f, .tip = "Yes"}),
        control(&B::optAvailable_No, {.name = "optAvailable_No", .at = {6100, 220, 480, 285}, .caption = "N", .parent = f, .tip = "No"}),
        control(&B::txtAvailable, {.name = "txtAvailable", .parent = f}),
        label(&B::lblAvailability_Last_Updated, "lblAvailability_Last_Updated", {6660, 250, 1380, 255}, "Last Updated:", f),
        control(&B::txtAvailability_Last_Updated, {.name = "txtAvailability_Last_Updated", .at = {8100, 220, 1260, 285}, .parent = f}),
        label(&B::lblAvailability_Comment, "lblAvailability_Comment", {4400, 580, 1140, 255}, "Comment:", f),
        control(&B::txtAvailability_Comment, {.name = "txtAvailability_Comment", .at = {5580, 550, 4780, 285}, .parent = f}),
        label(&B::lblPrimary_Jet_Port, "lblPrimary_Jet_Port", {4400, 1030, 1700, 255}, "Primary Jet Port:", f),
        control(&B::cbosPrimary_Jet_Port, {.name = "cbosPrimary_Jet_Port", .at = {6160, 1000, 1500, 285}, .parent = f, .data = "datJet_Ports", .columns = jetPortColumns()}),
        label(&B::lblSecondary_Jet_Port, "lblSecondary_Jet_Port", {4400, 1330, 1700, 255}, "Second Jet Port:", f),
        control(&B::cbosSecondary_jet_port, {.name = "cbosSecondary_jet_port", .at = {6160, 1300, 1500, 285}, .parent = f, .data = "datJet_Ports", .columns = jetPortColumns()}),
    };
}

// Personal data and the emergency contact. The sex box and the four created and modified boxes
// have no position because they stay hidden: the option buttons show the sex, and the others carry
// the record's audit fields.
QList<forms::Control> PersonOrgBoxes::bottomFrame()
{
    const char* f = "fraBottom";
    return {
        control(&B::fraBottom, {.name = f, .at = {60, 5260, 10485, 1330}}),
        // Four rows of fields on the left; the emergency contact on the right, its caption above a box
        // of four whole lines.
        label(&B::lblDate_of_birth, "lblDate_of_birth", {60, 130, 1400, 255}, "Date of Birth:", f),
        control(&B::txtDate_of_birth, {.name = "txtDate_of_birth", .at = {1500, 100, 1260, 285}, .parent = f}),
        label(&B::lblSex, "lblSex", {2800, 130, 480, 255}, "Sex:", f),
        control(&B::optSex_M, {.name = "optSex_M", .at = {3300, 100, 500, 285}, .caption = "M", .parent = f, .tip = "Male"}),
        control(&B::optSex_F, {.name = "optSex_F", .at = {3820, 100, 500, 285}, .caption = "F", .parent = f, .tip = "Female"}),
        control(&B::txtSex, {.name = "txtSex", .parent = f}),
        label(&B::lblAllergies, "lblAllergies", {60, 430, 1400, 255}, "Allergies:", f),
        control(&B::txtAllergies, {.name = "txtAllergies", .at = {1500, 400, 2800, 285}, .parent = f}),
        label(&B::lblMedications, "lblMedications", {60, 730, 1400, 255}, "Medications:", f),
        control(&B::txtMedications, {.name = "txtMedications", .at = {1500, 700, 2800, 285}, .parent = f}),
        label(&B::lblClothing_size, "lblClothing_size", {60, 1030, 1400, 255}, "Clothing Sizes:", f),
        control(&B::txtClothing_size, {.name = "txtClothing_size", .at = {1500, 1000, 2800, 285}, .parent = f}),
        label(&B::lblHeight, "lblHeight", {4340, 130, 1140, 255}, "Height:", f),
        control(&B::txtHeight, {.name = "txtHeight", .at = {5540, 100, 900, 285}, .parent = f}),
        label(&B::lblWeight, "lblWeight", {4340, 430, 1140, 255}, "Weight:", f),
        control(&B::txtWeight, {.name = "txtWeight", .at = {5540, 400, 900, 285}, .parent = f}),
        label(&B::lblBlood_type, "lblBlood_type", {4340, 730, 1140, 255}, "Blood Type:", f),
        control(&B::txtBlood_type, {.name = "txtBlood_type", .at = {5540, 700, 900, 285}, .parent = f}),
        label(&B::lblEmergency_contact, "lblEmergency_contact", {7040, 110, 3300, 255}, "Emergency Contact Info:", f),
        control(&B::txtEmergency_contact, {.name = "txtEmergency_contact", .at = {7040, 385, 3300, 900}, .parent = f}),
        control(&B::txtCreated_by, {.name = "txtCreated_by", .parent = f}),
        control(&B::txtCreated_date, {.name = "txtCreated_date", .parent = f}),
        control(&B::txtModified_by, {.name = "txtModified_by", .parent = f}),
        control(&B::txtModified_date, {.name = "txtModified_date", .parent = f}),
    };
}

// Ties each box to its column. The widgets must exist and datPersons must be set, which is why
// setUp calls this at its end. A box missing here would take no part in the change checks of
// mbTyped, since that method walks through the bound widgets of datPersons.
void PersonOrgBoxes::bindFields()
{
    const QList<std::pair<QWidget*, const char*>> fields = {
        {medPerson_Id, "p_person_id"},
        {txtQuals_Updated, "p_quals_updated"},
        {txtReview_Date, "p_review_date"},
        {txtAnt_Separation_Date, "p_ant_separation_date"},
        {txtLast_Name, "p_last_name"},
        {txtFirst_Name, "p_first_name"},
        {txtMiddle_Initial, "p_middle_initial"},
        {txtJob_Title, "p_job_title"},
        {cbosEmployment_Status, "p_employment_status"},
        {cbosState_nwcg, "p_state_nwcg"},
        {cbosOrg_Level[0], "p_org_level1"},
        {cbosOrg_Level[1], "p_org_level2"},
        {cbosOrg_Level[2], "p_org_level3"},
        {cbosOrg_Level[3], "p_org_level4"},
        {txtHome_Address_Line1, "p_home_address_line1"},
        {txtHome_address_city, "p_home_address_city"},
        {txtHome_address_state, "p_home_address_state"},
        {txtHome_address_zip, "p_home_address_zip"},
        {txtElectronic_Address, "p_electronic_address"},
        {txtHiddenSearchName, "p_name_last_first_mi"},
        {txtAvailable, "p_available"},
        {txtAvailability_Last_Updated, "p_availability_last_updated"},
        {txtAvailability_Comment, "p_availability_comment"},
        {cbosPrimary_Jet_Port, "p_primary_jet_port"},
        {cbosSecondary_jet_port, "p_secondary_jet_port"},
        {txtDate_of_birth, "p_date_of_birth"},
        {txtSex, "p_sex"},
        {txtHeight, "p_height"},
        {txtWeight, "p_weight"},
        {txtBlood_type, "p_blood_type"},
        {txtAllergies, "p_allergies"},
        {txtMedications, "p_medications"},
        {txtClothing_size, "p_clothing_size"},
        {txtEmergency_contact, "p_emergency_contact"},
        {txtCreated_by, "p_created_by"},
        {txtCreated_date, "p_created_date"},
        {txtModified_by, "p_modified_by"},
        {txtModified_date, "p_modified_date"},
    };
    for (const auto& [w, field] : fields)
        datPersons->bindField(w, QLatin1String(field));
    // The station boxes belong to a different data control, so they are not among the person's
    // bound widgets and a station coming or going does not count as typing in mbTyped.
    const QList<std::pair<QLineEdit*, const char*>> station = {
        {txtStation_address_line1, "si_station_address_line1"},
        {txtStation_address_city, "si_station_address_city"},
        {txtStation_address_state, "si_station_address_state"},
        {txtStation_address_zip, "si_station_address_zip"},
        {txtStation_id, "si_station_id"},
    };
    for (const auto& [w, field] : station)
        datStation_info->bindField(w, QLatin1String(field));
}

// A snapshot of what the screen shows now, saved or not, so that gPerson_Check can work on plain
// values instead of widgets. It changes nothing on the screen.
PersonEntry PersonOrgBoxes::mEntry() const
{
    PersonEntry e;
    // The id is taken without the separators of its mask, while the date boxes below hand over
    // their masked text.
    e.personId = medPerson_Id->clipText();
    e.qualsUpdated = txtQuals_Updated->maskedText();
    e.lastName = txtLast_Name->text();
    e.firstName = txtFirst_Name->text();
    e.stateNwcg = cbosState_nwcg->text();
    // The array counts from 0 and the levels from 1: levels[0] holds Org Level 1.
    for (int n = 0; n < 4; ++n)
        e.levels[static_cast<size_t>(n)] = cbosOrg_Level[static_cast<size_t>(n)]->text();
    e.primaryJetPort = cbosPrimary_Jet_Port->text();
    e.secondaryJetPort = cbosSecondary_jet_port->text();
    e.employmentStatus = cbosEmployment_Status->text();
    e.reviewDate = txtReview_Date->maskedText();
    e.availabilityLastUpdated = txtAvailability_Last_Updated->maskedText();
    e.dateOfBirth = txtDate_of_birth->maskedText();
    e.weight = txtWeight->text();
    e.antSeparationDate = txtAnt_Separation_Date->maskedText();
    return e;
}

// The questions that the check may ask about the pick lists, handed over as functions so that a
// list is searched only when a rule needs it. They capture this object and look into the lists as
// they stand at the moment of the call, so the result must not outlive this object.
PersonLists PersonOrgBoxes::mLists() const
{
    PersonLists l;
    l.nwcgExists = [this](const QString& code) { return gbPickList_Contains(datNWCGs, QStringLiteral("state_nwcg"), code); };
    // Takes the level as 1 to 4: level 3 searches datOrgs_Level[2] for a match in
    // org_level3_abbrev.
    l.levelExists = [this](int level, const QString& code) {
        return gbPickList_Contains(datOrgs_Level[static_cast<size_t>(level - 1)], QStringLiteral("org_level%1_abbrev").arg(level), code);
    };
    l.jetPortExists = [this](const QString& code) { return gbPickList_Contains(datJet_Ports, QStringLiteral("jet_port_abbrev"), code); };
    l.employmentStatusExists = [this](const QString& code) {
        return gbPickList_Contains(datEmployment_Statuses, QStringLiteral("employment_status_abbrev"), code);
    };
    // True only after setDataFilter was given the OLA filter. The function below then answers
    // whether the signed-in user's access rows cover the state and the four levels.
    l.olaFilter = msDataFilter == gsAGO_FilterOLA;
    l.olaCovers = [](const QString& state, const std::array<QString, 4>& levels) {
        return gbOLA_User_Org_Exists(gsUser_Id, state, levels);
    };
    return l;
}

// Finds the box that belongs to a field selector, for setting the focus. The unit is one field
// with five combos: focusLevel 3 gives cbosOrg_Level[2], while 0 or anything outside 1 to 4 gives
// the State-NWCG. An unknown selector gives null, so callers test the result before using it.
QWidget* PersonOrgBoxes::mFieldControl(int field, int focusLevel) const
{
    switch (field) {
    case kPersonId: return medPerson_Id;
    case kPersonQualsUpdated: return txtQuals_Updated;
    case kPersonLastName: return txtLast_Name;
    case kPersonFirstName: return txtFirst_Name;
    case kPersonOrgUnit:
        return focusLevel >= 1 && focusLevel <= 4 ? static_cast<QWidget*>(cbosOrg_Level[static_cast<size_t>(focusLevel - 1)])
                                                  : static_cast<QWidget*>(cbosState_nwcg);
    case kPersonPrimaryJetPort: return cbosPrimary_Jet_Port;
    case kPersonSecondaryJetPort: return cbosSecondary_jet_port;
    case kPersonEmploymentStatus: return cbosEmployment_Status;
    case kPersonReviewDate: return txtReview_Date;
    case kPersonAvailabilityLastUpdated: return txtAvailability_Last_Updated;
    case kPersonDateOfBirth: return txtDate_of_birth;
    case kPersonWeight: return txtWeight;
    case kPersonAntSeparationDate: return txtAnt_Separation_Date;
    default: return nullptr;
    }
}

// Checks the field named by sel against the screen's current values and, if it is refused, beeps,
// shows the reason and puts the focus on the box to correct. The outcome also goes out through the
// setValidationFailed hook, because callers such as mField_Exit ignore the returned value.
bool PersonOrgBoxes::mbIsValid(int sel)
{
    PersonVerdict v;
    try {
        // An "OLA" user's unit is checked against the level lists of the state and levels shown:
        // lists built before the state or a level changed would refuse a unit the access rows grant.
        if (sel == 0 || sel == kPersonOrgUnit)
            mOrgs->mAGO_Apply_DataFilter_OLA_AllLevels();
        v = gPerson_Check(mEntry(), sel, mLists());
    } catch (const eng::RaisedError& e) {
        // A check that could not be carried out counts as failed: the error is reported under the
        // form's caption and the caller gets false.
        gError_Handler(e.number(), mCaption + QStringLiteral(".mbPersons_IsValid"));
        mHooks.setValidationFailed(true);
        return false;
    }
    // Set on success as well as on refusal, so a passed check takes back the mark left by an
    // earlier failed one.
    mHooks.setValidationFailed(!v.ok);
    if (v.ok)
        return true;
    int focusLevel = v.focusLevel;
    if (v.olaRefused) {
        // The highest changed level, else the State-NWCG.
        focusLevel = 0;
        // Searched from the bottom level upwards: if levels 2 and 3 were changed the focus goes to
        // 3, and if just the State-NWCG was changed it stays 0, which mFieldControl reads as the
        // State-NWCG combo.
        for (int n = 4; n >= 1; --n) {
            if (datPersons->boundChanged(cbosOrg_Level[static_cast<size_t>(n - 1)])) {
                focusLevel = n;
                break;
            }
        }
    }
    QWidget* field = mFieldControl(v.field, focusLevel);
    // The verdict decides whether the focus moves before or after the message, and exactly one of
    // the two setFocus calls runs. A refusal without a known box still shows its message.
    if (field && !v.focusAfterMessage)
        field->setFocus();
    gSound_Beep(1);
    ui::msgBox(v.message, ui::OKOnly | ui::Exclamation, v.title);
    if (field && v.focusAfterMessage)
        field->setFocus();
    return false;
}

// The common leave check. An untouched field is not checked, so tabbing through a stored record
// raises no message about old values. Leaving is not blocked; mbIsValid brings the focus back
// itself when it refuses the value.
void PersonOrgBoxes::mField_Exit(QWidget* control, int sel)
{
    if (datPersons->boundChanged(control))
        mbIsValid(sel);
}

// The century must be completed before the check, since both boundChanged and mEntry look at the
// box's contents: a year typed with two digits would otherwise be judged as it stands.
void PersonOrgBoxes::mDateBox_Exit(ui::MaskedEdit* box, int sel)
{
    gMaskDate_CompleteCentury(*box);
    mField_Exit(box, sel);
}

// Handles leaving a field, the double-click that empties the sex, and the right button on date
// labels, long texts and the station address. Returning true means the event ends here and the
// widget does not see it. Focus events are passed on in each case, because the widgets need them
// for their own work.
bool PersonOrgBoxes::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut) {
        // Focus that goes to another window is not treated as leaving the field. Message boxes and
        // editors opened from here are windows too, and counting them would run the check again
        // while its own message is on the screen.
        if (ui::focusCrossesWindows(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason()))
            return QObject::eventFilter(watched, event);
        // Each checked field with its selector; the date boxes complete their year first.
        const QList<std::tuple<QWidget*, int, bool>> exits = {
            {medPerson_Id, kPersonId, false},
            {txtQuals_Updated, kPersonQualsUpdated, true},
            {txtReview_Date, kPersonReviewDate, true},
            {txtAvailability_Last_Updated, kPersonAvailabilityLastUpdated, true},
            {txtDate_of_birth, kPersonDateOfBirth, true},
            {txtAnt_Separation_Date, kPersonAntSeparationDate, true},
            {txtLast_Name, kPersonLastName, false},
            {txtFirst_Name, kPersonFirstName, false},
            {txtWeight, kPersonWeight, false},
        };
        for (const auto& [box, sel, date] : exits) {
            if (watched != box)
                continue;
            // The flag in the list also vouches for the type: an entry marked true is cast to
            // MaskedEdit without a run-time test, so it must be one. The person id is masked too
            // but marked false, as it has no year to complete.
            if (date)
                mDateBox_Exit(static_cast<ui::MaskedEdit*>(box), sel);
            else
                mField_Exit(box, sel);
        }
        // A line edit scrolls to its cursor, so moving the cursor to the start shows the beginning
        // of a long title again after it was edited at its end.
        if (watched == txtJob_Title)
            txtJob_Title->setCursorPosition(0);
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::ContextMenu && (watched == txtAvailability_Comment || watched == txtEmergency_contact ||
                                        watched == txtEmergency_contact->viewport() || watched == txtStation_address_line1 ||
                                        watched == txtStation_address_city || watched == txtStation_address_state ||
                                        watched == txtStation_address_zip))
        return true; // the right button's own action below replaces the box's menu
    // Double-clicking M or F takes the choice back. The first click has already set the sex
    // through mSetSex, so it is the hidden box that has to be emptied; prepareWrite then stores
    // the empty text as Null.
    if (type == QEvent::MouseButtonDblClick && (watched == optSex_M || watched == optSex_F)) {
        txtSex->clear();
        mShowSex();
        // The release that ends the double-click is no second click: it would set the sex again.
        static_cast<QAbstractButton*>(watched)->setDown(false);
        return true;
    }
    // From here on only presses of the right button matter. The type is tested first, so the cast
    // to a mouse event is made only for an event that is one.
    if (type != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return QObject::eventFilter(watched, event);
    // The date panel opens from the label, not from the box. Each label is paired with the box
    // that the panel serves, and the read-only state is passed on so that the panel can respect
    // it.
    const QList<std::pair<QLabel*, ui::MaskedEdit*>> dateLabels = {
        {lblQuals_Updated, txtQuals_Updated},
        {lblReview_Date, txtReview_Date},
        {lblAnt_Separation_Date, txtAnt_Separation_Date},
        {lblAvailability_Last_Updated, txtAvailability_Last_Updated},
        {lblDate_of_birth, txtDate_of_birth},
    };
    for (const auto& [lbl, box] : dateLabels) {
        if (watched == lbl) {
            gDatePanel_ForMaskedBox(box, lbl, mHooks.readOnly());
            return true;
        }
    }
    if (watched == txtAvailability_Comment) {
        // The editor's title comes from the label: "Comment:" loses its colon and becomes
        // "Availability Comment". A changed caption changes the title with it.
        mTextEdit_RightClick(txtAvailability_Comment,
                             QStringLiteral("Availability ") + gsStr_RemoveEach(lblAvailability_Comment->text(), {QStringLiteral("&"), QStringLiteral(":")}));
        return true;
    }
    if (watched == txtEmergency_contact || watched == txtEmergency_contact->viewport()) {
        mTextEdit_RightClick(txtEmergency_contact, gsStr_RemoveEach(lblEmergency_contact->text(), {QStringLiteral(":")}));
        return true;
    }
    // The first address line and its label ask for a check of the State-NWCG before the menu
    // opens; the city, state and zip boxes below pass false and open it straight away.
    if (watched == txtStation_address_line1 || watched == lblStation_address_line1) {
        mStationAddress_RightClick(txtStation_address_line1, true);
        return true;
    }
    // A label stands in for its box: the box is what gets disabled under the menu and focused
    // afterwards.
    if (watched == lblStation_address_city) {
        mStationAddress_RightClick(txtStation_address_city, false);
        return true;
    }
    for (QLineEdit* box : {txtStation_address_city, txtStation_address_state, txtStation_address_zip}) {
        if (watched == box) {
            mStationAddress_RightClick(box, false);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Called when the user clicks Y or N, with -1 for yes and 0 for no. The text is replaced only if
// its number differs, so a click on the choice already stored does not alter the bound box.
void PersonOrgBoxes::mSetAvailable(const QString& value)
{
    bool isNumber = false;
    const double now = txtAvailable->text().toDouble(&isNumber);
    // The isNumber test matters for an empty box, which converts to 0: without it, a click on N
    // would look like a value already there and nothing would be stored.
    if (!isNumber || now != value.toDouble())
        txtAvailable->setText(value);
    // Needed even when the text stayed the same. The click itself has toggled the button, as
    // auto-exclusion is off, and no textChanged arrives to put it right: a second click on a
    // checked Y would leave it unchecked.
    mShowAvailable();
}

// Derives both buttons from the hidden box: -1 checks Y, 0 checks N, and an empty text or any
// other number checks neither. setChecked does not emit clicked, so this cannot lead back into
// mSetAvailable.
void PersonOrgBoxes::mShowAvailable()
{
    bool isNumber = false;
    const double v = txtAvailable->text().trimmed().toDouble(&isNumber);
    optAvailable_Yes->setChecked(isNumber && v == -1);
    optAvailable_No->setChecked(isNumber && v == 0);
}

// Compared in upper case, so a stored "m" is left alone when M is clicked. The buttons are redrawn
// in both cases, for the same reason as in mSetAvailable.
void PersonOrgBoxes::mSetSex(const QString& value)
{
    if (txtSex->text().toUpper() != value)
        txtSex->setText(value);
    mShowSex();
}

// Either case of the letter is recognised; an empty or different text leaves both buttons
// unchecked.
void PersonOrgBoxes::mShowSex()
{
    const QString sex = txtSex->text().toUpper();
    optSex_M->setChecked(sex == u"M");
    optSex_F->setChecked(sex == u"F");
}

// Lets the user edit a long text in a separate editor. The box must be a QLineEdit or a
// QPlainTextEdit, because the second is assumed whenever the first cast fails. It is disabled
// while the editor is open so that it takes no input of its own, and the text goes back only if it
// differs, so closing the editor without a change leaves the record untouched.
void PersonOrgBoxes::mTextEdit_RightClick(QWidget* box, const QString& title)
{
    box->setEnabled(false);
    auto* line = qobject_cast<QLineEdit*>(box);
    auto* plain = qobject_cast<QPlainTextEdit*>(box);
    const QString before = line ? line->text() : plain->toPlainText();
    const QString after = gsGEWA_Edit(before, title, true);
    if (after != before) {
        if (line)
            line->setText(after);
        else
            plain->setPlainText(after);
    }
    box->setEnabled(true);
    // Disabling a widget takes its focus away, so it has to be given back once the box is enabled
    // again.
    box->setFocus();
}

// Fills the station boxes by pointing datStation_info at the query for the person's unit and
// refreshing it. The caller needs a readable current row, as the unit's fields are read before the
// try block; an engine error in the refresh itself is reported here and goes no further.
void PersonOrgBoxes::obtainStation()
{
    // The saved unit of the person, not the combos' texts.
    const eng::ReadRecordset& rs = datPersons->recordset();
    OrgUnit unit;
    unit.state = rs.value(QStringLiteral("p_state_nwcg")).toString();
    for (int n = 1; n <= 4; ++n)
        unit.levels[static_cast<size_t>(n - 1)] = rs.value(QStringLiteral("p_org_level%1").arg(n)).toString();
    datStation_info->setRecordSource(gsStation_OfUnitSql(unit));
    try {
        datStation_info->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), mCaption + QStringLiteral(".datStation_info_Error"));
    }
}

// Leaves no station behind: first the source is emptied, then the boxes. The hidden station id is
// cleared as well, because mbStationMaintenance passes it on to the station screen.
void PersonOrgBoxes::emptyStation()
{
    datStation_info->setRecordSource({});
    datStation_info->refresh();
    for (QLineEdit* box : {txtStation_address_line1, txtStation_address_city, txtStation_address_state, txtStation_address_zip, txtStation_id})
        box->clear();
}

// Opens the station menu for an address box. With checkState the menu stays closed while the
// State-NWCG is invalid. The box is disabled while the menu is up and gets the focus afterwards,
// whether or not an entry was chosen.
void PersonOrgBoxes::mStationAddress_RightClick(QWidget* box, bool checkState)
{
    if (checkState) {
        // A press that took the focus from the State-NWCG combo has run its leave check (and told
        // the user) already: one action, one warning.
        if (!mOrgs->mbState_nwcg_Invalid)
            mOrgs->cbosState_nwcg_LostFocus();
        if (mOrgs->mbState_nwcg_Invalid)
            return;
    }
    box->setEnabled(false);
    ui::popupMenu(mnuStation_Info, box->window());
    box->setEnabled(true);
    box->setFocus();
}

// Hands the station screen the unit as the combos show it, the id of the station shown and whether
// a level still waits to be saved. The screen's own answer is returned unchanged.
bool PersonOrgBoxes::mbStationMaintenance(bool adding)
{
    // Only the levels hold the screen back: a changed State-NWCG alone goes to the station screen as
    // typed, with the saved levels.
    bool pending = false;
    for (ui::DataCombo* c : cbosOrg_Level)
        pending = pending || datPersons->boundChanged(c);
    OrgUnit shown;
    shown.state = cbosState_nwcg->text();
    shown.levels = mOrgs->maLevelTexts();
    return gbStation_Maintenance(fraMiddle1->window(), shown, txtStation_id->text(), pending, adding);
}

// Only builds the text; asking and deleting are up to the caller. Person and name are introduced
// by the labels' own captions, so they read as on the screen. With self the text also warns that
// the user is about to delete the person they are associated with.
QString PersonOrgBoxes::msDelete_Question(bool self) const
{
    QString question = QStringLiteral("Are you sure you want to Delete Person") + gsCrLf(2) + QLatin1Char('\t') + lblPerson_Id->text() +
                       medPerson_Id->maskedText() + gsCrLf() + QLatin1Char('\t') + lblName->text() + txtLast_Name->text() +
                       QStringLiteral(", ") + txtFirst_Name->text() + QLatin1Char(' ') + txtMiddle_Initial->text() + gsCrLf(2) +
                       QStringLiteral("BEWARE:  Other logically related/dependent records may exist and will be deleted if you choose 'Yes'.");
    if (self)
        question += gsCrLf(2) + QStringLiteral("ALSO BEWARE: You are currently Associated with this Person.  By Deleting this Person you "
                                               "will be DisAssociating yourself from this Person and will consequently not be "
                                               "Associated with any Person.  After the Delete is complete, this screen will close as "
                                               "it requires that you be Associated with a Person.");
    return question;
}

// Tells whether the user has entered anything that would be lost. One changed bound box is enough,
// and the hidden ones count too, so a click on an option button is noticed through its box.
bool PersonOrgBoxes::mbTyped() const
{
    // The order matters: the edit mode is asked for only if there is a recordset.
    const bool adding = datPersons->hasRecordset() && datPersons->editMode() == eng::dbEditAdd;
    for (QWidget* w : datPersons->boundWidgets()) {
        if (!datPersons->boundChanged(w))
            continue;
        // The Add verb's own presets are not the user's typing.
        auto* combo = qobject_cast<ui::DataCombo*>(w);
        // The exception is narrow. It needs a record being added, one of the four level combos and
        // exactly the placeholder that presetNew puts there. The same text in the State-NWCG
        // combo, or in a level of an existing record, counts as typed.
        if (adding && combo && std::find(cbosOrg_Level.begin(), cbosOrg_Level.end(), combo) != cbosOrg_Level.end() &&
            combo->text() == gsUnitCode_Placeholder)
            continue;
        return true;
    }
    return false;
}

// Brings the record into its stored form just before it is written. The steps that reshape a text
// run only for boxes that were changed, so untouched columns keep what they hold.
void PersonOrgBoxes::prepareWrite()
{
    if (datPersons->boundChanged(txtBlood_type))
        txtBlood_type->setText(txtBlood_type->text().toUpper());
    // The id is stored without the mask's dashes, the State-NWCG code without its display dash.
    if (datPersons->boundChanged(medPerson_Id))
        datPersons->writeBoundAs(medPerson_Id, medPerson_Id->clipText().trimmed());
    if (datPersons->boundChanged(cbosState_nwcg))
        datPersons->writeBoundAs(cbosState_nwcg, gsStateNwcg_RemoveDash(cbosState_nwcg->text()));
    // An empty date mask is not a date, so it has to become Null before it reaches a date column.
    gRecord_DatesToNull(datPersons, {txtQuals_Updated, txtAvailability_Last_Updated, txtReview_Date, txtAnt_Separation_Date, txtDate_of_birth});
    // The boxes that setUp colours as required are in neither of these lists: an emptied one is a
    // matter for mbIsValid and is not turned into Null here.
    gRecord_EmptyTextsToNull(datPersons, {cbosPrimary_Jet_Port, cbosSecondary_jet_port, cbosEmployment_Status});
    // The availability holds a number or nothing: an empty copy is Null too.
    gRecord_EmptyTextsToNull(datPersons, {txtMiddle_Initial, txtJob_Title, txtSex, txtHeight, txtWeight, txtBlood_type, txtAllergies,
                                          txtMedications, txtClothing_size, txtElectronic_Address, txtHome_Address_Line1,
                                          txtHome_address_city, txtHome_address_state, txtHome_address_zip, txtEmergency_contact,
                                          txtAvailability_Comment, txtAvailable});
    gRecord_StampAudit(datPersons, nullptr, QStringLiteral("p"));
    // The search name is put together again from the three name boxes at each write, so it cannot
    // lag behind a changed name. It goes into the field directly, since the user does not edit the
    // hidden box bound to it.
    gRecord_SetField(datPersons, nullptr, QStringLiteral("p_name_last_first_mi"),
                     gsPerson_ComposedName(txtLast_Name->text(), txtFirst_Name->text(), txtMiddle_Initial->text()));
}

// Prepares the boxes once they exist: masks, colours, tags and finally the bindings. It must run
// before attach, which hands datPersons on to the unit pick lists.
void PersonOrgBoxes::setUp(ui::DataControl* persons)
{
    datPersons = persons;
    medPerson_Id->setMask(QStringLiteral("AAA-AA-AAAA"));
    medPerson_Id->setFormat(QStringLiteral("000-00-0000"));
    for (ui::MaskedEdit* box : {txtQuals_Updated, txtReview_Date, txtAnt_Separation_Date, txtAvailability_Last_Updated, txtDate_of_birth}) {
        box->setMask(QStringLiteral("##/##/####"));
        box->setFormat(QStringLiteral("mm/dd/yyyy"));
        // Ten characters is the full length of the mask: two digits, a slash, two digits, a slash
        // and four digits.
        box->setMaxLength(10);
    }
    // Hidden but still bound, so these boxes carry their values between record and code like the
    // visible ones.
    for (QLineEdit* hidden : {txtStation_id, txtHiddenSearchName, txtAvailable, txtSex, txtCreated_by, txtCreated_date, txtModified_by,
                              txtModified_date})
        hidden->setVisible(false);
    // The address belongs to the station, not to the person, so it cannot be typed here; it is
    // changed through the station menu. The grey background shows that.
    for (QLineEdit* station : {txtStation_address_line1, txtStation_address_city, txtStation_address_state, txtStation_address_zip}) {
        station->setReadOnly(true);
        FormCore::setBackColour(station, QColor(0xF0, 0xF0, 0xF0));
    }
    for (QWidget* required : std::initializer_list<QWidget*>{medPerson_Id, txtLast_Name, txtFirst_Name, cbosState_nwcg, cbosOrg_Level[0],
                                                             cbosOrg_Level[1], cbosOrg_Level[2], cbosOrg_Level[3]})
        FormCore::setBackColour(required, QColor(0xC0, 0xFF, 0xC0));
    // Qt does not let the checked button of an auto-exclusive group be unchecked by itself. With
    // that rule on, an empty sex or availability could not be shown once a button had been
    // checked. mShowAvailable and mShowSex keep each pair exclusive instead.
    for (QRadioButton* opt : {optAvailable_Yes, optAvailable_No, optSex_M, optSex_F})
        opt->setAutoExclusive(false);

    // Tags: which boxes Duplicate copies and which take their column's length.
    for (QWidget* w : std::initializer_list<QWidget*>{txtJob_Title, txtHome_Address_Line1, txtHome_address_city, txtHome_address_state,
                                                      txtHome_address_zip, txtElectronic_Address, txtAvailability_Comment, txtHeight,
                                                      txtBlood_type, txtAllergies, txtMedications, txtClothing_size})
        w->setProperty("Tag", kTagD);
    // A memo has no width to take.
    txtEmergency_contact->setProperty("Tag", kTagY);
    // Duplicate leaves the names out, and it also passes over boxes without a tag, such as the
    // person id, the review date and the anticipated separation date.
    for (QWidget* w : std::initializer_list<QWidget*>{txtLast_Name, txtFirst_Name, txtMiddle_Initial})
        w->setProperty("Tag", kTagN);
    // The hidden availability and sex boxes are copied rather than their buttons; the buttons
    // follow when the text changes.
    for (QWidget* w : std::initializer_list<QWidget*>{cbosEmployment_Status, cbosState_nwcg, cbosOrg_Level[0], cbosOrg_Level[1],
                                                      cbosOrg_Level[2], cbosOrg_Level[3], txtAvailable, cbosPrimary_Jet_Port,
                                                      cbosSecondary_jet_port, txtDate_of_birth, txtSex, txtWeight})
        w->setProperty("Tag", kTagY);
    bindFields();
}

// Makes the boxes respond to the user. It comes after setUp, and it creates mOrgs, so
// setDataFilter, mbIsValid for the unit and the State-NWCG format methods may be called only after
// it.
void PersonOrgBoxes::attach(QMenu* stationMenu)
{
    mnuStation_Info = stationMenu;
    // Field exits, right-clicks, the option buttons' double-clicks.
    for (QWidget* w : std::initializer_list<QWidget*>{medPerson_Id, txtQuals_Updated, txtReview_Date, txtAnt_Separation_Date,
                                                      txtAvailability_Last_Updated, txtDate_of_birth, txtLast_Name, txtFirst_Name,
                                                      txtWeight, txtJob_Title, txtAvailability_Comment, txtEmergency_contact,
                                                      lblQuals_Updated, lblReview_Date, lblAnt_Separation_Date,
                                                      lblAvailability_Last_Updated, lblDate_of_birth, txtStation_address_line1,
                                                      txtStation_address_city, txtStation_address_state, txtStation_address_zip,
                                                      lblStation_address_line1, lblStation_address_city, optSex_M, optSex_F})
        w->installEventFilter(this);
    // A plain text edit receives its mouse events at its viewport, so a filter on the box alone
    // would miss the right-click on the text.
    txtEmergency_contact->viewport()->installEventFilter(this);
    // These combos report leaving through their own signal, not through the event filter. The
    // State-NWCG and the levels are missing here because mOrgs looks after them.
    const QList<std::pair<ui::DataCombo*, int>> combos = {
        {cbosPrimary_Jet_Port, kPersonPrimaryJetPort},
        {cbosSecondary_jet_port, kPersonSecondaryJetPort},
        {cbosEmployment_Status, kPersonEmploymentStatus},
    };
    for (const auto& [combo, sel] : combos) {
        ui::DataCombo* c = combo;
        const int n = sel;
        connect(c, &ui::DataCombo::lostFocus, this, [this, c, n] { mField_Exit(c, n); });
        // Typing opens the list so that the user sees the codes while entering one. Enter is left
        // out, and an open list is not opened again.
        connect(c, &ui::DataCombo::keyPress, this, [c](int key) {
            if (key != '\r' && !c->droppedDown())
                c->setDroppedDown(true);
        });
    }

    // The organisation unit: showing the code with its dash is no change of the person.
    OrgUnitCombos unit;
    // The pick lists work on the same combos and data controls as this class, so the pointers must
    // already be set by setUp and by the make functions.
    unit.record = datPersons;
    unit.cbosState_nwcg = cbosState_nwcg;
    unit.cbosOrg_Level = cbosOrg_Level;
    unit.datNWCGs = datNWCGs;
    unit.datOrgs_Level = datOrgs_Level;
    unit.caption = mCaption;
    mOrgs = new OrgUnitPickLists(this, OrgPickVariant::PersonScreen, unit);
    mOrgs->updateInProgress = mHooks.updateInProgress;
    // This callback can only report a failure. The mark is taken back by mbIsValid when a later
    // check passes.
    mOrgs->validationFailed = [this] { mHooks.setValidationFailed(true); };
    mOrgs->validateUnit = [this] { mbIsValid(kPersonOrgUnit); };
    // Comes after the callbacks are set, so that they are in place before the pick lists start to
    // react to the combos.
    mOrgs->attach();

    // Availability and sex through their hidden boxes.
    connect(optAvailable_Yes, &QRadioButton::clicked, this, [this] { mSetAvailable(QStringLiteral("-1")); });
    connect(optAvailable_No, &QRadioButton::clicked, this, [this] { mSetAvailable(QStringLiteral("0")); });
    // Loading a record or pasting a copy changes the hidden text without any click; following the
    // text keeps the buttons right in those cases too.
    connect(txtAvailable, &QLineEdit::textChanged, this, [this] { mShowAvailable(); });
    connect(optSex_M, &QRadioButton::clicked, this, [this] { mSetSex(QStringLiteral("M")); });
    connect(optSex_F, &QRadioButton::clicked, this, [this] { mSetSex(QStringLiteral("F")); });
    connect(txtSex, &QLineEdit::textChanged, this, [this] { mShowSex(); });
}

// The filter is kept twice: here for the check in mLists, and in mOrgs for narrowing the lists.
// Both must agree, so it should be changed only through this method. For an OLA user only the
// State-NWCG list is narrowed at once; the level lists depend on the state and follow in
// mApplyOlaLevels or mbIsValid.
void PersonOrgBoxes::setDataFilter(const QString& filter)
{
    msDataFilter = filter;
    mOrgs->msAGO_DataFilter = filter;
    if (filter == gsAGO_FilterOLA)
        mOrgs->mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
}

void PersonOrgBoxes::mApplyOlaLevels()
{
    if (mOrgs->mbOLA())
        mOrgs->mAGO_Apply_DataFilter_OLA_AllLevels();
}

// The State-NWCG list first, then levels 1 to 4. The station, jet port and employment status
// controls are not included.
QList<ui::DataControl*> PersonOrgBoxes::lookups() const
{
    QList<ui::DataControl*> out{datNWCGs};
    for (ui::DataControl* d : datOrgs_Level)
        out << d;
    return out;
}

// Puts the current row's dates into the masked boxes and sets the option buttons. With noCurrent
// the row is not read at all and the five dates come out empty.
void PersonOrgBoxes::showRecord(bool noCurrent)
{
    // The dates as mm/dd/yyyy, or the empty mask.
    const QList<std::pair<ui::MaskedEdit*, const char*>> dates = {
        {txtReview_Date, "p_review_date"},
        {txtAnt_Separation_Date, "p_ant_separation_date"},
        {txtQuals_Updated, "p_quals_updated"},
        {txtAvailability_Last_Updated, "p_availability_last_updated"},
        {txtDate_of_birth, "p_date_of_birth"},
    };
    // Filling the boxes is display, not input. Without this wrapper the reformatted dates could
    // count as changes, and merely moving to a record would ask for a save.
    datPersons->showUnchanged([&] {
        for (const auto& [box, field] : dates) {
            QString shown;
            // Each field is tried separately: one that cannot be read leaves its own box empty and
            // the loop goes on with the next.
            try {
                if (!noCurrent)
                    shown = shownDate(datPersons->recordset().value(QLatin1String(field)));
            } catch (const eng::RaisedError&) {
                shown.clear();
            }
            box->setMaskedText(shown);
        }
    });
    showOptions();
}

// Called in addition to the textChanged links, because that signal stays silent when the new
// record holds the same text as the one before.
void PersonOrgBoxes::showOptions()
{
    mShowAvailable();
    mShowSex();
}

// Starts a new person with the placeholder in all four levels. mbTyped knows this text and does
// not take it for the user's typing.
void PersonOrgBoxes::presetNew()
{
    for (ui::DataCombo* c : cbosOrg_Level)
        c->setText(gsUnitCode_Placeholder);
}

// True if the State-NWCG or any level differs from the record, which means the station found for
// the saved unit may no longer fit what is shown.
bool PersonOrgBoxes::mbUnitChanged() const
{
    bool changed = datPersons->boundChanged(cbosState_nwcg);
    for (ui::DataCombo* c : cbosOrg_Level)
        changed = changed || datPersons->boundChanged(c);
    return changed;
}

// The code shown with its dash after the second character; showing it is no change of the person.
void PersonOrgBoxes::showStateFormat()
{
    datPersons->showUnchanged([this] { mOrgs->mState_nwcg_SetFormat(); });
}

void PersonOrgBoxes::removeStateDash() { mOrgs->mState_nwcg_RemoveDash(); }

// Collects the boxes tagged Duplicate=Yes with their present texts, for paste to put into a new
// record. The search goes through all descendants of the four frames, so inner parts of compound
// widgets are met as well; without the tag they are passed over.
QList<std::pair<QWidget*, QString>> PersonOrgBoxes::copied() const
{
    QList<std::pair<QWidget*, QString>> kept;
    for (QGroupBox* frame : {fraTop, fraMiddle1, fraMiddle2, fraBottom}) {
        for (QWidget* w : frame->findChildren<QWidget*>()) {
            if (gvTag_Obtain(w->property("Tag").toString(), QStringLiteral("Duplicate")) != u"Yes")
                continue;
            // The masked type is asked for first, so a masked box hands over its masked text even
            // if it should also pass as a line edit. paste tests in the same order, which keeps
            // reading and writing matched.
            if (auto* masked = qobject_cast<ui::MaskedEdit*>(w))
                kept.append({w, masked->maskedText()});
            else if (auto* line = qobject_cast<QLineEdit*>(w))
                kept.append({w, line->text()});
            else if (auto* combo = qobject_cast<ui::DataCombo*>(w))
                kept.append({w, combo->text()});
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
                kept.append({w, plain->toPlainText()});
        }
    }
    return kept;
}

// Puts the texts from copied() back into the same widgets, which must still exist. Unlike
// showRecord it does not use showUnchanged, so the pasted values can count as changes to the new
// record. Filling the hidden availability and sex boxes also sets their buttons, through
// textChanged.
void PersonOrgBoxes::paste(const QList<std::pair<QWidget*, QString>>& values)
{
    for (const auto& [w, value] : values) {
        if (auto* masked = qobject_cast<ui::MaskedEdit*>(w))
            masked->setMaskedText(value);
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setText(value);
        else if (auto* combo = qobject_cast<ui::DataCombo*>(w))
            combo->setText(value);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setPlainText(value);
    }
}

} // namespace zefra
