#include "persons/frmPersonOrgInfo.h"

#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/DateValidation.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDBEngineErrors.h"
#include "foundation/modGridHelpers.h"
#include "persons/PersonStation.h"
#include "persons/StationRules.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QColor>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <tuple>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

const QString kCaption = gsPersonOrg_Caption;
const QString kPlaceholder = QStringLiteral("(Placeholder)");
const QString kPhonesCaption = QStringLiteral("Person's Phone Numbers");
const QString kPhonesTip = QStringLiteral("You Must Update Person Add before you can Add Phone Numbers");
const QString kStationTip = QStringLiteral("Save Record to retrieve Station Address; Right-click to Edit");
const QString kPendingExit =
    QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone.");

// Tags: D and N limit the box to its column and say whether Duplicate copies it; Y only copies.
const QString kTagD = QStringLiteral("|>Duplicate=Yes<||>LengthField=DataField<||>DataSource=datPersons<|");
const QString kTagN = QStringLiteral("|>Duplicate=No<||>LengthField=DataField<||>DataSource=datPersons<|");
const QString kTagY = QStringLiteral("|>Duplicate=Yes<|");

eng::SqlFragment phonesOf(const QVariant& personId)
{
    return eng::SqlFragment(" SELECT * FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = ?", {personId});
}

QString shownDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return rt::format(v, QStringLiteral("mm/dd/yyyy"));
    return QString();
}

using forms::control;
using forms::item;
using S = frmPersonOrgInfo;

QList<forms::Control> lists()
{
    QList<forms::Control> out{
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, false)}),
        control(&S::datPersonsSSN, {.name = "datPersonsSSN", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, true)}),
        control(&S::datPersons_Phone_Numbers, {.name = "datPersons_Phone_Numbers", .table = "tbl_zefra_persons_phone_numbers"}),
        control(&S::datPhone_Number_Types, {.name = "datPhone_Number_Types", .table = "tbl_zefra_phone_number_types",
                                            .source = eng::SqlFragment("SELECT * FROM tbl_zefra_phone_number_types ORDER BY 1")}),
        control(&S::datEmployment_Statuses, {.name = "datEmployment_Statuses", .table = "tbl_zefra_employment_statuses",
                                             .source = eng::SqlFragment("SELECT * FROM tbl_zefra_employment_statuses ORDER BY 1")}),
        control(&S::datJet_Ports, {.name = "datJet_Ports", .table = "tbl_zefra_jet_ports",
                                   .source = eng::SqlFragment("SELECT * FROM tbl_zefra_jet_ports ORDER BY 1")}),
        control(&S::datNWCGs, {.name = "datNWCGs", .table = "tbl_zefra_nwcgs", .source = eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs")}),
        control(&S::datStation_info, {.name = "datStation_info", .table = "tbl_zefra_station_info"}),
    };
    for (int n = 1; n <= 4; ++n) {
        out << item(&S::datOrgs_Level, n, 1,
                    {.name = "datOrgs_Level", .table = QStringLiteral("tbl_zefra_orgs_level%1").arg(n),
                     .source = eng::SqlFragment(QStringLiteral("select * from tbl_zefra_orgs_level%1 where org_level%1_abbrev <> "
                                                               "'(Wildcard)' order by 1")
                                                    .arg(n))});
    }
    return out;
}

forms::Control label(QLabel* S::*member, const char* name, forms::Twips at, const char* caption, const char* parent)
{
    return control(member, {.name = name, .at = at, .caption = caption, .parent = parent});
}

QList<forms::Control> topFrame()
{
    const char* f = "fraTop";
    return {
        control(&S::fraTop, {.name = f, .at = {60, 330, 10485, 1350}}),
        label(&S::lblPerson_Id, "lblPerson_Id", {60, 250, 1140, 255}, "* Person Id:", f),
        control(&S::medPerson_Id, {.name = "medPerson_Id", .at = {1260, 220, 1260, 300}, .parent = f}),
        control(&S::lblName, {.name = "lblName", .at = {2640, 250, 840, 255}, .caption = "* Name:", .parent = f, .tip = "Last, First Mid"}),
        control(&S::txtLast_Name, {.name = "txtLast_Name", .at = {3540, 220, 2400, 300}, .parent = f, .tip = "Last Name"}),
        control(&S::txtFirst_Name, {.name = "txtFirst_Name", .at = {6000, 220, 2100, 300}, .parent = f, .tip = "First Name"}),
        control(&S::txtMiddle_Initial, {.name = "txtMiddle_Initial", .at = {8160, 220, 420, 300}, .parent = f, .tip = "Middle Initial"}),
        label(&S::lblQuals_Updated, "lblQuals_Updated", {60, 620, 1500, 255}, "Quals Updated:", f),
        control(&S::txtQuals_Updated, {.name = "txtQuals_Updated", .at = {1620, 590, 1260, 300}, .parent = f}),
        label(&S::lblReview_Date, "lblReview_Date", {2940, 620, 1380, 255}, "Review Date:", f),
        control(&S::txtReview_Date, {.name = "txtReview_Date", .at = {4380, 590, 1260, 300}, .parent = f}),
        label(&S::lblAnt_Separation_Date, "lblAnt_Separation_Date", {5700, 620, 3300, 255}, "     Anticipated Separation Date:", f),
        control(&S::txtAnt_Separation_Date, {.name = "txtAnt_Separation_Date", .at = {9060, 590, 1260, 300}, .parent = f}),
        label(&S::lblJob_Title, "lblJob_Title", {60, 990, 1080, 255}, "Job Title:", f),
        control(&S::txtJob_Title, {.name = "txtJob_Title", .at = {1200, 960, 4440, 300}, .parent = f}),
        label(&S::lblEmployment_Status, "lblEmployment_Status", {5760, 990, 1080, 255}, "Emp Stat:", f),
        control(&S::cbosEmployment_Status, {.name = "cbosEmployment_Status", .at = {6900, 960, 2400, 300}, .parent = f,
                                            .data = "datEmployment_Statuses",
                                            .columns = {{.caption = "Employment Status", .field = "employment_status_abbrev", .width = 1600},
                                                        {.caption = "Description", .field = "employment_status_desc", .width = 3000}}}),
    };
}

QList<forms::Control> unitFrame()
{
    const char* f = "fraMiddle1";
    QList<forms::Control> out{
        control(&S::fraMiddle1, {.name = f, .at = {60, 1720, 10485, 1800}}),
        label(&S::lblState_nwcg, "lblState_nwcg", {60, 250, 1500, 255}, "* State-NWCG:", f),
        control(&S::cbosState_nwcg, {.name = "cbosState_nwcg", .at = {1620, 220, 1800, 285}, .parent = f, .data = "datNWCGs",
                                     .columns = {{.caption = "State-NWCG", .field = "state_nwcg", .width = 1300},
                                                 {.caption = "Name", .field = "state_nwcg_name", .width = 2500},
                                                 {.caption = "Geographic Area", .field = "nwcg_geograpnic_area", .width = 1800}}}),
    };
    for (int n = 1; n <= 4; ++n) {
        const QString lv = QString::number(n);
        const int top = 220 + n * 300;
        out << item(&S::lblOrg_Level, n, 1, {.name = "lblOrg_Level", .at = {60, top + 30, 1500, 255}, .caption = "* Org Level " + lv + ":", .parent = f});
        out << item(&S::cbosOrg_Level, n, 1,
                    {.name = "cbosOrg_Level", .at = {1620, top, 1800, 285}, .parent = f, .data = QStringLiteral("datOrgs_Level(%1)").arg(n),
                     .columns = {{.caption = "Org Level " + lv + " Code", .field = "org_level" + lv + "_abbrev", .width = 1500},
                                 {.caption = "Org Level " + lv + " Name", .field = "org_level" + lv + "_name", .width = 2500}}});
    }
    out += QList<forms::Control>{
        control(&S::lblStation_address_line1, {.name = "lblStation_address_line1", .at = {3600, 250, 1500, 255}, .caption = "Station Address:",
                                               .parent = f, .tip = kStationTip}),
        control(&S::txtStation_address_line1, {.name = "txtStation_address_line1", .at = {5160, 220, 5200, 285}, .parent = f, .tip = kStationTip}),
        control(&S::lblStation_address_city, {.name = "lblStation_address_city", .at = {3600, 550, 1500, 255}, .caption = "City, State, Zip:",
                                              .parent = f, .tip = kStationTip}),
        control(&S::txtStation_address_city, {.name = "txtStation_address_city", .at = {5160, 520, 2600, 285}, .parent = f, .tip = kStationTip}),
        control(&S::txtStation_address_state, {.name = "txtStation_address_state", .at = {7800, 520, 1000, 285}, .parent = f, .tip = kStationTip}),
        control(&S::txtStation_address_zip, {.name = "txtStation_address_zip", .at = {8840, 520, 1500, 285}, .parent = f, .tip = kStationTip}),
        control(&S::txtStation_id, {.name = "txtStation_id", .parent = f}),
        label(&S::lblHome_Address_Line1, "lblHome_Address_Line1", {3600, 850, 1500, 255}, "Home Address:", f),
        control(&S::txtHome_Address_Line1, {.name = "txtHome_Address_Line1", .at = {5160, 820, 5200, 285}, .parent = f}),
        label(&S::lblHome_address_city, "lblHome_address_city", {3600, 1150, 1500, 255}, "City, State, Zip:", f),
        control(&S::txtHome_address_city, {.name = "txtHome_address_city", .at = {5160, 1120, 2600, 285}, .parent = f}),
        control(&S::txtHome_address_state, {.name = "txtHome_address_state", .at = {7800, 1120, 1000, 285}, .parent = f}),
        control(&S::txtHome_address_zip, {.name = "txtHome_address_zip", .at = {8840, 1120, 1500, 285}, .parent = f}),
        label(&S::lblElectronic_Address, "lblElectronic_Address", {3600, 1450, 1500, 255}, "E-Mail:", f),
        control(&S::txtElectronic_Address, {.name = "txtElectronic_Address", .at = {5160, 1420, 5200, 285}, .parent = f}),
        control(&S::txtHiddenSearchName, {.name = "txtHiddenSearchName", .parent = f}),
    };
    return out;
}

// Both jet port combos list the same codes.
QList<forms::Column> jetPortColumns()
{
    return {{.caption = "Code", .field = "jet_port_abbrev", .width = 900}, {.caption = "Name", .field = "jet_port_name", .width = 2500}};
}

QList<forms::Control> phoneFrame()
{
    const char* f = "fraMiddle2";
    return {
        control(&S::fraMiddle2, {.name = f, .at = {60, 3540, 10485, 1700}}),
        control(&S::ddtPhone_Number_Types, {.name = "ddtPhone_Number_Types", .data = "datPhone_Number_Types",
                                            .columns = {{.caption = "phone_number_type", .field = "phone_number_type", .width = 2000}},
                                            .listField = "phone_number_type"}),
        control(&S::grdtPersons_Phone_Numbers,
                {.name = "grdtPersons_Phone_Numbers", .at = {60, 220, 4200, 1420}, .caption = kPhonesCaption, .parent = f,
                 .data = "datPersons_Phone_Numbers",
                 .columns = {{.caption = "pph_person_id", .field = "pph_person_id", .width = 1400},
                             {.caption = "Type", .field = "pph_phone_number_type", .width = 1200, .dropDown = "ddtPhone_Number_Types",
                              .autoDropDown = true},
                             {.caption = "Number", .field = "pph_phone_number", .width = 2500, .mask = "###-###-#### ############"}}}),
        label(&S::lblAvailable, "lblAvailable", {4400, 250, 1140, 255}, "Available?:", f),
        control(&S::optAvailable_Yes, {.name = "optAvailable_Yes", .at = {5580, 220, 480, 285}, .caption = "Y", .parent = f, .tip = "Yes"}),
        control(&S::optAvailable_No, {.name = "optAvailable_No", .at = {6100, 220, 480, 285}, .caption = "N", .parent = f, .tip = "No"}),
        control(&S::txtAvailable, {.name = "txtAvailable", .parent = f}),
        label(&S::lblAvailability_Last_Updated, "lblAvailability_Last_Updated", {6660, 250, 1380, 255}, "Last Updated:", f),
        control(&S::txtAvailability_Last_Updated, {.name = "txtAvailability_Last_Updated", .at = {8100, 220, 1260, 285}, .parent = f}),
        label(&S::lblAvailability_Comment, "lblAvailability_Comment", {4400, 580, 1140, 255}, "Comment:", f),
        control(&S::txtAvailability_Comment, {.name = "txtAvailability_Comment", .at = {5580, 550, 4780, 285}, .parent = f}),
        label(&S::lblPrimary_Jet_Port, "lblPrimary_Jet_Port", {4400, 1030, 1700, 255}, "Primary Jet Port:", f),
        control(&S::cbosPrimary_Jet_Port, {.name = "cbosPrimary_Jet_Port", .at = {6160, 1000, 1500, 285}, .parent = f, .data = "datJet_Ports", .columns = jetPortColumns()}),
        label(&S::lblSecondary_Jet_Port, "lblSecondary_Jet_Port", {4400, 1330, 1700, 255}, "Second Jet Port:", f),
        control(&S::cbosSecondary_jet_port, {.name = "cbosSecondary_jet_port", .at = {6160, 1300, 1500, 285}, .parent = f, .data = "datJet_Ports", .columns = jetPortColumns()}),
    };
}

QList<forms::Control> bottomFrame()
{
    const char* f = "fraBottom";
    return {
        control(&S::fraBottom, {.name = f, .at = {60, 5260, 10485, 1330}}),
        // Four rows of fields on the left; the emergency contact on the right, its caption above a box
        // of four whole lines.
        label(&S::lblDate_of_birth, "lblDate_of_birth", {60, 130, 1400, 255}, "Date of Birth:", f),
        control(&S::txtDate_of_birth, {.name = "txtDate_of_birth", .at = {1500, 100, 1260, 285}, .parent = f}),
        label(&S::lblSex, "lblSex", {2800, 130, 480, 255}, "Sex:", f),
        control(&S::optSex_M, {.name = "optSex_M", .at = {3300, 100, 500, 285}, .caption = "M", .parent = f, .tip = "Male"}),
        control(&S::optSex_F, {.name = "optSex_F", .at = {3820, 100, 500, 285}, .caption = "F", .parent = f, .tip = "Female"}),
        control(&S::txtSex, {.name = "txtSex", .parent = f}),
        label(&S::lblAllergies, "lblAllergies", {60, 430, 1400, 255}, "Allergies:", f),
        control(&S::txtAllergies, {.name = "txtAllergies", .at = {1500, 400, 2800, 285}, .parent = f}),
        label(&S::lblMedications, "lblMedications", {60, 730, 1400, 255}, "Medications:", f),
        control(&S::txtMedications, {.name = "txtMedications", .at = {1500, 700, 2800, 285}, .parent = f}),
        label(&S::lblClothing_size, "lblClothing_size", {60, 1030, 1400, 255}, "Clothing Sizes:", f),
        control(&S::txtClothing_size, {.name = "txtClothing_size", .at = {1500, 1000, 2800, 285}, .parent = f}),
        label(&S::lblHeight, "lblHeight", {4340, 130, 1140, 255}, "Height:", f),
        control(&S::txtHeight, {.name = "txtHeight", .at = {5540, 100, 900, 285}, .parent = f}),
        label(&S::lblWeight, "lblWeight", {4340, 430, 1140, 255}, "Weight:", f),
        control(&S::txtWeight, {.name = "txtWeight", .at = {5540, 400, 900, 285}, .parent = f}),
        label(&S::lblBlood_type, "lblBlood_type", {4340, 730, 1140, 255}, "Blood Type:", f),
        control(&S::txtBlood_type, {.name = "txtBlood_type", .at = {5540, 700, 900, 285}, .parent = f}),
        label(&S::lblEmergency_contact, "lblEmergency_contact", {7040, 110, 3300, 255}, "Emergency Contact Info:", f),
        control(&S::txtEmergency_contact, {.name = "txtEmergency_contact", .at = {7040, 385, 3300, 900}, .parent = f}),
        control(&S::txtCreated_by, {.name = "txtCreated_by", .parent = f}),
        control(&S::txtCreated_date, {.name = "txtCreated_date", .parent = f}),
        control(&S::txtModified_by, {.name = "txtModified_by", .parent = f}),
        control(&S::txtModified_date, {.name = "txtModified_date", .parent = f}),
    };
}

QList<forms::Control> searchControls()
{
    return {
        control(&S::txtSearch_Persons, {.name = "txtSearch_Persons", .at = {0, 0, 1200, 285}}),
        control(&S::cbosSearch_Persons, {.name = "cbosSearch_Persons", .at = {0, 0, 3000, 285}, .data = "datPersons",
                                         .columns = {{.caption = "Name (Last, First Middle Initial)", .field = "xName_LastFirstMid", .width = 3000},
                                                     {.caption = "Person ID", .field = "p_person_id", .width = 1200, .format = "000-00-0000"}},
                                         .listField = "xName_LastFirstMid"}),
        control(&S::txtPersonID, {.name = "txtPersonID", .at = {0, 0, 1000, 285}}),
        control(&S::cbosSearch_PersonsSSN, {.name = "cbosSearch_PersonsSSN", .at = {0, 0, 1515, 285}, .data = "datPersonsSSN",
                                            .columns = {{.caption = "Person ID", .field = "p_person_id", .width = 1200, .format = "000-00-0000"},
                                                        {.caption = "Name (Last, First Middle Initial) ", .field = "p_name_last_first_mi", .width = 3000}},
                                            .listField = "p_person_id"}),
    };
}

} // namespace

frmPersonOrgInfo::frmPersonOrgInfo(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmPersonOrgInfo")), parent)
{
    setObjectName(QStringLiteral("frmPersonOrgInfo"));
    setWindowTitle(kCaption);
    forms::build(this, lists() + topFrame() + unitFrame() + phoneFrame() + bottomFrame() + searchControls());
    resize(platform::twipsToPixels(10605), platform::twipsToPixels(7275));

    // Menus: File, Reports, T&oolbar, Reference Data; the station popup.
    menus = gRecordMenuBar_Make(this, 10605);
    mnuStation_Info = gMenu_Make(this, "mnuStation_Info", QStringLiteral("&Station Info"));
    mnuStation_Info_Cancel = gAction_Make(this, "mnuStation_Info_Cancel", QStringLiteral("&Cancel"));
    mnuStation_Info_Maintenance = gAction_Make(this, "mnuStation_Info_Maintenance", QStringLiteral("&Station Address Maintenance"));
    mnuStation_Info->addAction(mnuStation_Info_Cancel);
    mnuStation_Info->addSeparator();
    mnuStation_Info->addAction(mnuStation_Info_Maintenance);

    // The toolbar at the bottom carries the data control's arrows and the two searches.
    ui::KeyedToolbar* tb = toolbar();
    placeTwips(tb, 0, 6645, 10605, 630);
    tb->addSeparator();
    datPersons->setVisible(true);
    datPersons->setCaption(QStringLiteral("Person"));
    datPersonsSSN->setCaption(QStringLiteral("Person"));
    txtSearch_Persons->setText(QStringLiteral("Name Search:"));
    txtPersonID->setText(QStringLiteral("ID Search:"));
    for (QLineEdit* caption : {txtSearch_Persons, txtPersonID}) {
        caption->setReadOnly(true);
        caption->setFrame(false);
        caption->setFocusPolicy(Qt::NoFocus);
    }
    gPersonSearchBar_Add(tb, datPersons, txtSearch_Persons, cbosSearch_Persons, txtPersonID, cbosSearch_PersonsSSN);

    // Masks and formats.
    medPerson_Id->setMask(QStringLiteral("AAA-AA-AAAA"));
    medPerson_Id->setFormat(QStringLiteral("000-00-0000"));
    for (ui::MaskedEdit* box : {txtQuals_Updated, txtReview_Date, txtAnt_Separation_Date, txtAvailability_Last_Updated, txtDate_of_birth}) {
        box->setMask(QStringLiteral("##/##/####"));
        box->setFormat(QStringLiteral("mm/dd/yyyy"));
        box->setMaxLength(10);
    }
    for (QLineEdit* hidden : {txtStation_id, txtHiddenSearchName, txtAvailable, txtSex, txtCreated_by, txtCreated_date, txtModified_by,
                              txtModified_date})
        hidden->setVisible(false);
    for (QLineEdit* station : {txtStation_address_line1, txtStation_address_city, txtStation_address_state, txtStation_address_zip}) {
        station->setReadOnly(true);
        setBackColour(station, QColor(0xF0, 0xF0, 0xF0));
    }
    for (QWidget* required : std::initializer_list<QWidget*>{medPerson_Id, txtLast_Name, txtFirst_Name, cbosState_nwcg, cbosOrg_Level[0],
                                                             cbosOrg_Level[1], cbosOrg_Level[2], cbosOrg_Level[3]})
        setBackColour(required, QColor(0xC0, 0xFF, 0xC0));
    for (QRadioButton* opt : {optAvailable_Yes, optAvailable_No, optSex_M, optSex_F})
        opt->setAutoExclusive(false);
    grdtPersons_Phone_Numbers->column(0)->setVisible(false);
    grdtPersons_Phone_Numbers->setToolTip(kPhonesTip);

    // Tags: which boxes Duplicate copies and which take their column's length.
    for (QWidget* w : std::initializer_list<QWidget*>{txtJob_Title, txtHome_Address_Line1, txtHome_address_city, txtHome_address_state,
                                                      txtHome_address_zip, txtElectronic_Address, txtAvailability_Comment, txtHeight,
                                                      txtBlood_type, txtAllergies, txtMedications, txtClothing_size})
        w->setProperty("Tag", kTagD);
    // A memo has no width to take.
    txtEmergency_contact->setProperty("Tag", kTagY);
    for (QWidget* w : std::initializer_list<QWidget*>{txtLast_Name, txtFirst_Name, txtMiddle_Initial})
        w->setProperty("Tag", kTagN);
    for (QWidget* w : std::initializer_list<QWidget*>{cbosEmployment_Status, cbosState_nwcg, cbosOrg_Level[0], cbosOrg_Level[1],
                                                      cbosOrg_Level[2], cbosOrg_Level[3], txtAvailable, cbosPrimary_Jet_Port,
                                                      cbosSecondary_jet_port, txtDate_of_birth, txtSex, txtWeight})
        w->setProperty("Tag", kTagY);
    datPersons->setProperty("Tag", QStringLiteral("|>RecordSourceTable=tbl_zefra_persons<|"));
    grdtPersons_Phone_Numbers->setProperty("Tag", kPhonesTip);

    bindFields();

    mPersons = &addPair(datPersons, nullptr);
    mPhones = &addPair(datPersons_Phone_Numbers, grdtPersons_Phone_Numbers);
    mPhones->msGridErrorTitle = kPhonesCaption;
    mPhones->meConflict = GridPair::Conflict::ShowCurrent;
    mPhones->mbDataErrorsToHandler = true;
    mPhones->msDataErrorTitle = QStringLiteral("Persons Phone Numbers");
    mPhones->miFirstEditableCol = 1;
    mPhones->mbNoDuplicate = true; // Duplicate copies the person's tagged boxes, never phone rows
    // Another person (or a new one) waits for the phone row typed.
    mDetailOf(datPersons, *mPhones);
    setTarget(*mPersons);
    // The person goes after its own question, with what depends on it (the database cascades); never
    // while the person or a phone row holds changes.
    GridDelete& words = mPersons->mDelete;
    words.namesGrid = true; // one beep and the question icon
    words.person = {mPersons, mPhones};
    words.question = [this] { return msDelete_Question(); };
    words.questionTitle = msButtonTip(QStringLiteral("Delete")) + QStringLiteral(" -- Confirmation");
    words.afterDelete = [this](DeleteBy) {
        // A user limited to their own person has none left to show.
        if (msAGO_DataFilter_ == gsAGO_FilterSelf) {
            datPersons->close();
            unload();
            return;
        }
        // The name list's mirror reads the persons afresh once the row is gone.
        if (mRecordCount() < 1)
            datPersons->refresh();
    };
    connectEvents();
}

void frmPersonOrgInfo::bindFields()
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

// ---- load, activation, close ----

void frmPersonOrgInfo::mLoad()
{
    ui::setWindowHourglass(this, true);
    gCenterForm(this);
    gSetMaxLengthForDataboundControls(this, datPersons);
    mAGO_Apply();
    datPersons_Phone_Numbers->setRecordSource({});
    gSubclass_QualsUpdated_Hook(txtQuals_Updated);
    for (ui::DataControl* dat : {datPersons, datPersonsSSN}) {
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            mError_datPersons(e);
        }
    }
}

void frmPersonOrgInfo::mAGO_Apply()
{
    mnuStation_Info_Maintenance->setEnabled(!gbAGO_IsNone(gsAGO_ObtainPermission(QStringLiteral("frmStation_info"))));
    mAGO_Apply_DataFilter();
}

void frmPersonOrgInfo::mAGO_Apply_DataFilter()
{
    msAGO_DataFilter_ = gsAGO_ObtainDataFilter(QStringLiteral("frmPersonOrgInfo"));
    mOrgs->msAGO_DataFilter = msAGO_DataFilter_;
    mDataFilter = gAGO_DataFilter_Persons(msAGO_DataFilter_);
    if (msAGO_DataFilter_ == gsAGO_FilterOLA) {
        mOrgs->mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
    } else if (msAGO_DataFilter_ == gsAGO_FilterSelf) {
        toolbar()->setButtonEnabled(QStringLiteral("Duplicate"), false);
        toolbar()->setButtonEnabled(QStringLiteral("Add"), false);
        // The menu's Duplicate is refused as the button is.
        menus.mnuTB->duplicate->setEnabled(false);
    }
    datPersons->setRecordSource(gsPersons_RecordSource(mDataFilter.sClause, false));
    datPersonsSSN->setRecordSource(gsPersons_RecordSource(mDataFilter.sClause, true));
}

void frmPersonOrgInfo::firstActivation()
{
    try {
        if (!datPersons->hasRecordset()) {
            mEmpty_Persons_Phone_Numbers();
        } else if (datPersons->recordCount() > 0) {
            datPersons->moveFirst();
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Activate"));
    }
    ui::setWindowHourglass(this, false);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        ui::setWindowHourglass(main, false);
    // A viewer has nothing to add: an empty list stays empty.
    if (mRecordCount() < 1)
        mbRunOwnVerb(Verb::Add);
    if (mOrgs->mbOLA())
        mOrgs->mAGO_Apply_DataFilter_OLA_AllLevels();
}

void frmPersonOrgInfo::activated() { gCentury_Refresh(); }

bool frmPersonOrgInfo::queryUnload()
{
    bool pending = false;
    if (mRecordCount() < 1)
        pending = mbPersonTyped(); // a typed first person is not dropped without a word
    else
        pending = mEditMode() == eng::dbEditAdd || mbPairPending(*mPhones);
    if (pending) {
        gSound_Beep(1);
        ui::msgBox(kPendingExit, ui::OKOnly | ui::Information, kCaption);
        return false;
    }
    // Changed fields of a shown person are saved on the way out, or the check keeps the screen open.
    if (mRecordCount() > 0 && datPersons->rowEdit()->holdsPending()) {
        try {
            if (!datPersons->validateForClose())
                return false;
        } catch (const eng::RaisedError& e) {
            mError_datPersons(e);
            return false;
        }
    }
    return true;
}

void frmPersonOrgInfo::unloading()
{
    gSubclass_QualsUpdated_Unhook(txtQuals_Updated);
    RecordScreen::unloading();
}

// ---- state ----

int frmPersonOrgInfo::mRecordCount() const
{
    try {
        return datPersons->hasRecordset() ? datPersons->recordCount() : 0;
    } catch (const eng::RaisedError&) {
        return 0;
    }
}

// The edit mode the verbs read: adding, or nothing pending (typed changes are written by the move
// or the update that follows).
int frmPersonOrgInfo::mEditMode() const
{
    if (!datPersons->hasRecordset())
        return eng::dbEditNone;
    return datPersons->editMode() == eng::dbEditAdd ? eng::dbEditAdd : eng::dbEditNone;
}

bool frmPersonOrgInfo::mbPersonPending() const
{
    return datPersons->boundChanged(medPerson_Id) || mEditMode() == eng::dbEditAdd;
}

bool frmPersonOrgInfo::mbPersonTyped() const
{
    const bool adding = mEditMode() == eng::dbEditAdd;
    for (QWidget* w : datPersons->boundWidgets()) {
        if (!datPersons->boundChanged(w))
            continue;
        // The Add verb's own presets are not the user's typing.
        auto* combo = qobject_cast<ui::DataCombo*>(w);
        if (adding && combo && std::find(cbosOrg_Level.begin(), cbosOrg_Level.end(), combo) != cbosOrg_Level.end() &&
            combo->text() == kPlaceholder)
            continue;
        return true;
    }
    return false;
}

bool frmPersonOrgInfo::mbSearchPending() const
{
    if (datPersons_Phone_Numbers->rowEdit()->holdsPending() || mEditMode() == eng::dbEditAdd)
        return true;
    return datPersonsSSN->rowEdit()->holdsPending();
}

PersonEntry frmPersonOrgInfo::mEntry() const
{
    PersonEntry e;
    e.personId = medPerson_Id->clipText();
    e.qualsUpdated = txtQuals_Updated->maskedText();
    e.lastName = txtLast_Name->text();
    e.firstName = txtFirst_Name->text();
    e.stateNwcg = cbosState_nwcg->text();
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

PersonLists frmPersonOrgInfo::mLists() const
{
    PersonLists l;
    l.nwcgExists = [this](const QString& code) { return gbPickList_Contains(datNWCGs, QStringLiteral("state_nwcg"), code); };
    l.levelExists = [this](int level, const QString& code) {
        return gbPickList_Contains(datOrgs_Level[static_cast<size_t>(level - 1)], QStringLiteral("org_level%1_abbrev").arg(level), code);
    };
    l.jetPortExists = [this](const QString& code) { return gbPickList_Contains(datJet_Ports, QStringLiteral("jet_port_abbrev"), code); };
    l.employmentStatusExists = [this](const QString& code) {
        return gbPickList_Contains(datEmployment_Statuses, QStringLiteral("employment_status_abbrev"), code);
    };
    l.olaFilter = msAGO_DataFilter_ == gsAGO_FilterOLA;
    l.olaCovers = [](const QString& state, const std::array<QString, 4>& levels) {
        return gbOLA_User_Org_Exists(gsUser_Id, state, levels);
    };
    return l;
}

QWidget* frmPersonOrgInfo::mFieldControl(int field, int focusLevel) const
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

// ---- person check ----

bool frmPersonOrgInfo::mbPersons_IsValid(int Sel)
{
    PersonVerdict v;
    try {
        v = gPerson_Check(mEntry(), Sel, mLists());
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mbPersons_IsValid"));
        mbValidationFailed_ = true;
        return false;
    }
    if (v.ok) {
        mbValidationFailed_ = false;
        return true;
    }
    mbValidationFailed_ = true;
    int focusLevel = v.focusLevel;
    if (v.olaRefused) {
        // The highest changed level, else the State-NWCG.
        focusLevel = 0;
        for (int n = 4; n >= 1; --n) {
            if (datPersons->boundChanged(cbosOrg_Level[static_cast<size_t>(n - 1)])) {
                focusLevel = n;
                break;
            }
        }
    }
    QWidget* field = mFieldControl(v.field, focusLevel);
    if (field && !v.focusAfterMessage)
        field->setFocus();
    gSound_Beep(1);
    ui::msgBox(v.message, ui::OKOnly | ui::Exclamation, v.title);
    if (field && v.focusAfterMessage)
        field->setFocus();
    return false;
}

bool frmPersonOrgInfo::mbIsValid(GridPair& pair, int sel)
{
    if (&pair == mPhones)
        return mbPersons_Phone_Numbers_IsValid(sel);
    return mbPersons_IsValid(sel);
}

void frmPersonOrgInfo::mField_Exit(QWidget* control, int sel)
{
    if (datPersons->boundChanged(control))
        mbPersons_IsValid(sel);
}

void frmPersonOrgInfo::mDateBox_Exit(ui::MaskedEdit* box, int sel)
{
    gMaskDate_CompleteCentury(*box);
    mField_Exit(box, sel);
}

// ---- saving and showing a person ----

ui::Validation frmPersonOrgInfo::dat_Validate(GridPair& pair, int action, bool save)
{
    if (&pair == mPhones)
        return datPhones_Validate(action, save);
    return datPersons_Validate(action, save);
}

ui::Validation frmPersonOrgInfo::datPersons_Validate(int action, bool save)
{
    if (!save)
        return {action, save};
    // Into an empty list only an update saves (a close or move drops nothing typed: the close guard
    // asks first).
    if (mRecordCount() < 1 && !mbUpdate_InProgress)
        return {action, false};
    if (!mbPersons_IsValid(0)) {
        mPersons->mError_IgnoreNext.skipNext();
        mbValidationFailed_ = true;
        return {ui::DataActionCancel, false};
    }
    try {
        if (datPersons->boundChanged(txtBlood_type))
            txtBlood_type->setText(txtBlood_type->text().toUpper());
        // The id is stored without the mask's dashes, the State-NWCG code without its display dash.
        if (datPersons->boundChanged(medPerson_Id))
            datPersons->writeBoundAs(medPerson_Id, medPerson_Id->clipText().trimmed());
        if (datPersons->boundChanged(cbosState_nwcg))
            datPersons->writeBoundAs(cbosState_nwcg, gsStateNwcg_RemoveDash(cbosState_nwcg->text()));
        m_datPersons_Validate_DealWithDates();
        m_datPersons_DealWith_EmptyStringValues();
        gRecord_StampAudit(datPersons, nullptr, QStringLiteral("p"));
        gRecord_SetField(datPersons, nullptr, QStringLiteral("p_name_last_first_mi"),
                         gsPerson_ComposedName(txtLast_Name->text(), txtFirst_Name->text(), txtMiddle_Initial->text()));
    } catch (const eng::RaisedError& e) {
        // A character a box cannot store refuses the name made of it too: told once, naming the box
        // (the write would only refuse it again).
        if (QString named; e.number() == eng::err::DataTypeConversion && !gsBound_FindRefusedCharacter(datPersons, named).isEmpty()) {
            mError_datPersons(e);
            mPersons->mError_IgnoreNext.skipNext();
            mbValidationFailed_ = true;
            return {ui::DataActionCancel, false};
        }
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Validate"));
    }
    return {action, save};
}

void frmPersonOrgInfo::m_datPersons_Validate_DealWithDates()
{
    gRecord_DatesToNull(datPersons, {txtQuals_Updated, txtAvailability_Last_Updated, txtReview_Date, txtAnt_Separation_Date, txtDate_of_birth});
}

void frmPersonOrgInfo::m_datPersons_DealWith_EmptyStringValues()
{
    gRecord_EmptyTextsToNull(datPersons, {cbosPrimary_Jet_Port, cbosSecondary_jet_port, cbosEmployment_Status});
    // The availability holds a number or nothing: an empty copy is Null too.
    gRecord_EmptyTextsToNull(datPersons, {txtMiddle_Initial, txtJob_Title, txtSex, txtHeight, txtWeight, txtBlood_type, txtAllergies,
                                          txtMedications, txtClothing_size, txtElectronic_Address, txtHome_Address_Line1,
                                          txtHome_address_city, txtHome_address_state, txtHome_address_zip, txtEmergency_contact,
                                          txtAvailability_Comment, txtAvailable});
}

void frmPersonOrgInfo::datPersons_Reposition() { mShowPerson(true); }

// The person's edit taken back other than by Undo (Esc in one of its boxes) is shown as Undo shows
// it: what stands beside the boxes is the person's again, and a new person given up leaves the
// person current before it, with its phone numbers and station. A stored person's pending phone
// edits stay theirs.
void frmPersonOrgInfo::datPersons_TakenBack()
{
    if (mbUndoing)
        return;
    mbValidationFailed_ = false;
    mShowPerson(mbListsShowNoPerson);
}

// The current person shown beside its bound boxes; lists: its phone numbers and station too.
void frmPersonOrgInfo::mShowPerson(bool lists)
{
    if (mRecordCount() < 1)
        return;
    mbShowingRecord = true;
    const bool noCurrent = datPersons->bof() || datPersons->eof() || mEditMode() == eng::dbEditAdd;
    if (lists) {
        try {
            mbListsShowNoPerson = noCurrent;
            if (noCurrent) {
                mEmpty_Persons_Phone_Numbers();
                mEmpty_Station_info();
            } else {
                mObtain_Persons_Phone_Numbers();
                mObtain_Station_info();
            }
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
        }
    }
    // The dates as mm/dd/yyyy, or the empty mask.
    const QList<std::pair<ui::MaskedEdit*, const char*>> dates = {
        {txtReview_Date, "p_review_date"},
        {txtAnt_Separation_Date, "p_ant_separation_date"},
        {txtQuals_Updated, "p_quals_updated"},
        {txtAvailability_Last_Updated, "p_availability_last_updated"},
        {txtDate_of_birth, "p_date_of_birth"},
    };
    datPersons->showUnchanged([&] {
        for (const auto& [box, field] : dates) {
            QString shown;
            try {
                if (!noCurrent)
                    shown = shownDate(datPersons->recordset().value(QLatin1String(field)));
            } catch (const eng::RaisedError&) {
                shown.clear();
            }
            box->setMaskedText(shown);
        }
    });
    mShowAvailable();
    mShowSex();
    m_datPersons_Reposition_SyncSearch();
    if (mOrgs->mbOLA())
        mOrgs->mAGO_Apply_DataFilter_OLA_AllLevels();
    mbShowingRecord = false;
}

void frmPersonOrgInfo::m_datPersons_Reposition_SyncSearch()
{
    try {
        const QVariant name = datPersons->recordset().value(QStringLiteral("xName_LastFirstMid"));
        if (!name.toString().trimmed().isEmpty())
            mSearch->mShowCurrent();
    } catch (const eng::RaisedError&) {
        // No current record: nothing to show.
    }
    mState_nwcg_ShowFormat();
}

// The code shown with its dash after the second character; showing it is no change of the person.
void frmPersonOrgInfo::mState_nwcg_ShowFormat()
{
    datPersons->showUnchanged([this] { mOrgs->mState_nwcg_SetFormat(); });
}

// ---- phone numbers ----

void frmPersonOrgInfo::mObtain_Persons_Phone_Numbers()
{
    grdtPersons_Phone_Numbers->setToolTip(QString());
    // A read-only screen's lock holds over these.
    grdtPersons_Phone_Numbers->setAllowAddNew(true);
    grdtPersons_Phone_Numbers->setAllowUpdate(true);
    datPersons_Phone_Numbers->setRecordSource(phonesOf(datPersons->recordset().value(QStringLiteral("p_person_id"))));
    datPersons_Phone_Numbers->refresh();
}

void frmPersonOrgInfo::mEmpty_Persons_Phone_Numbers()
{
    grdtPersons_Phone_Numbers->setToolTip(kPhonesTip);
    datPersons_Phone_Numbers->setRecordSource(eng::SqlFragment(" SELECT * FROM tbl_zefra_persons_phone_numbers WHERE 1 <> 1 "));
    datPersons_Phone_Numbers->refresh();
    grdtPersons_Phone_Numbers->setAllowAddNew(false);
    grdtPersons_Phone_Numbers->setAllowUpdate(false);
}

bool frmPersonOrgInfo::mbPersons_Phone_Numbers_IsValid(int Sel)
{
    if (Sel < 0 || Sel > 2)
        return true;
    const QString title = kPhonesCaption + QStringLiteral(" -- Edit Warning");
    ui::RecordGrid* grid = grdtPersons_Phone_Numbers;
    try {
        if (mbPersonPending()) {
            gSound_Beep(1);
            const QString start = grid->onAddNewRow() ? QStringLiteral("A '") + kPhonesCaption + QStringLiteral("' cannot be added ")
                                                      : QStringLiteral("'") + kPhonesCaption + QStringLiteral("' changes cannot be applied ");
            ui::msgBox(start + QStringLiteral("until all other pending changes are commited."), ui::OKOnly | ui::Critical, title);
            mbValidationFailed_ = true;
            return false;
        }
        // A row another workstation deleted reads blank where nothing was typed: its write reports it.
        if (datPersons_Phone_Numbers->recordDeleted())
            return true;
        if (Sel == 0 || Sel == 1) {
            const QString type = grid->column(1)->text();
            const QString caption = grid->column(1)->caption();
            if (type.isEmpty())
                return mbRefuse(*mPhones, 1, gsMsg_MustEnter(caption), title);
            if (!gbPickList_Contains(datPhone_Number_Types, QStringLiteral("phone_number_type"), type))
                return mbRefuse(*mPhones, 1, gsMsg_MustSelectExisting(caption), title);
        }
        if (Sel == 0 || Sel == 2) {
            const QString number = grid->column(2)->text().trimmed();
            // The mask's literals alone are no number.
            QString digits = number;
            digits.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
            if (digits.isEmpty())
                return mbRefuse(*mPhones, 2, gsMsg_MustEnter(grid->column(2)->caption()), title);
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mbPersons_Phone_Numbers_IsValid_Error"));
        return false;
    }
    return true;
}

ui::Validation frmPersonOrgInfo::datPhones_Validate(int action, bool save)
{
    if (!save || !datPersons_Phone_Numbers->rowEdit()->holdsPending())
        return {action, save};
    if (!mbPersons_Phone_Numbers_IsValid(0)) {
        mPhones->mError_IgnoreNext.skipNext();
        mbValidationFailed_ = true;
        return {ui::DataActionCancel, false};
    }
    mbValidationFailed_ = false;
    try {
        ui::RowEdit* edit = datPersons_Phone_Numbers->rowEdit();
        if (grdtPersons_Phone_Numbers->onAddNewRow())
            edit->setCell(0, datPersons->recordset().value(QStringLiteral("p_person_id")));
        // The mask's unused extension leaves blanks behind: a number is stored without them, so
        // that the same number typed twice is the same row.
        const QString typed = grdtPersons_Phone_Numbers->column(2)->text();
        if (typed.trimmed() != typed)
            edit->setCell(2, typed.trimmed());
        // Blank cells are stored as Null (and then refused by the table as the required fields).
        gGrid_BlankCellsToNull(grdtPersons_Phone_Numbers);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Phone_Numbers_Validate"));
    }
    return {action, save};
}

void frmPersonOrgInfo::grdt_Left(GridPair& pair)
{
    if (&pair == mPhones && pair.dat->rowEdit()->holdsPending() &&
        (!mbPersons_Phone_Numbers_IsValid(1) || !mbPersons_Phone_Numbers_IsValid(2))) {
        mGrid_FocusBack(pair);
        return;
    }
    RecordScreen::grdt_Left(pair);
}

// ---- errors ----

void frmPersonOrgInfo::mError_ByControl(QObject* rocControl, const ReportedError& error)
{
    if (rocControl == datPersons)
        mError_datPersons(error);
    else if (rocControl == grdtPersons_Phone_Numbers || rocControl == datPersons_Phone_Numbers)
        mError_grdtPersons_Phone_Numbers(error);
}

void frmPersonOrgInfo::mError_grdtPersons_Phone_Numbers(const ReportedError& error)
{
    gError_ByControl_Grid(error, mPhones->mError_IgnoreNext, mPhones->mGrid_LostFocus_Skip, datPersons_Phone_Numbers,
                          grdtPersons_Phone_Numbers, nullptr, {kPhonesCaption, true});
}

void frmPersonOrgInfo::mError_datPersons(const ReportedError& error)
{
    gError_ByRecordControl(error, mPersons->mError_IgnoreNext, datPersons, QStringLiteral("frmPersonOrgInfo.datPersons"));
}

// ---- events ----

void frmPersonOrgInfo::connectEvents()
{
    // The toolbar's buttons wrap the verbs; the menu items call them bare.
    connect(datPersons, &ui::DataControl::reposition, this, [this] { datPersons_Reposition(); });
    connect(datPersons->rowEdit(), &ui::RowEdit::takenBack, this, [this] { datPersons_TakenBack(); });
    connect(menus.mnuFile_Exit, &QAction::triggered, this, [this] { unload(); });
    connect(menus.mnuReports, &QAction::triggered, this, [this] { mnuReports_Click(); });
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    connect(mnuStation_Info_Maintenance, &QAction::triggered, this, [this] { mnuStation_Info_Maintenance_Click(); });

    // Field exits, right-clicks, the option buttons' double-clicks.
    for (QWidget* w : std::initializer_list<QWidget*>{medPerson_Id, txtQuals_Updated, txtReview_Date, txtAnt_Separation_Date,
                                                      txtAvailability_Last_Updated, txtDate_of_birth, txtLast_Name, txtFirst_Name,
                                                      txtWeight, txtJob_Title, txtAvailability_Comment, txtEmergency_contact,
                                                      lblQuals_Updated, lblReview_Date, lblAnt_Separation_Date,
                                                      lblAvailability_Last_Updated, lblDate_of_birth, txtStation_address_line1,
                                                      txtStation_address_city, txtStation_address_state, txtStation_address_zip,
                                                      lblStation_address_line1, lblStation_address_city, optSex_M, optSex_F})
        w->installEventFilter(this);
    txtEmergency_contact->viewport()->installEventFilter(this);
    const QList<std::pair<ui::DataCombo*, int>> combos = {
        {cbosPrimary_Jet_Port, kPersonPrimaryJetPort},
        {cbosSecondary_jet_port, kPersonSecondaryJetPort},
        {cbosEmployment_Status, kPersonEmploymentStatus},
    };
    for (const auto& [combo, sel] : combos) {
        ui::DataCombo* c = combo;
        const int n = sel;
        connect(c, &ui::DataCombo::lostFocus, this, [this, c, n] { mField_Exit(c, n); });
        connect(c, &ui::DataCombo::keyPress, this, [c](int key) {
            if (key != '\r' && !c->droppedDown())
                c->setDroppedDown(true);
        });
    }

    // The organisation unit: showing the code with its dash is no change of the person.
    OrgUnitCombos unit;
    unit.record = datPersons;
    unit.cbosState_nwcg = cbosState_nwcg;
    unit.cbosOrg_Level = cbosOrg_Level;
    unit.datNWCGs = datNWCGs;
    unit.datOrgs_Level = datOrgs_Level;
    unit.caption = kCaption;
    mOrgs = new OrgUnitPickLists(this, OrgPickVariant::PersonScreen, unit);
    mOrgs->updateInProgress = [this] { return mbUpdate_InProgress; };
    mOrgs->validationFailed = [this] { mbValidationFailed_ = true; };
    mOrgs->validateUnit = [this] { mbPersons_IsValid(kPersonOrgUnit); };
    mOrgs->attach();

    // Availability and sex through their hidden boxes.
    connect(optAvailable_Yes, &QRadioButton::clicked, this, [this] { mSetAvailable(QStringLiteral("-1")); });
    connect(optAvailable_No, &QRadioButton::clicked, this, [this] { mSetAvailable(QStringLiteral("0")); });
    connect(txtAvailable, &QLineEdit::textChanged, this, [this] { mShowAvailable(); });
    connect(optSex_M, &QRadioButton::clicked, this, [this] { mSetSex(QStringLiteral("M")); });
    connect(optSex_F, &QRadioButton::clicked, this, [this] { mSetSex(QStringLiteral("F")); });
    connect(txtSex, &QLineEdit::textChanged, this, [this] { mShowSex(); });

    // The search combos.
    mSearch = new PersonSearchCombos(this, {cbosSearch_Persons, cbosSearch_PersonsSSN, datPersons, datPersonsSSN, kCaption});
    mSearch->pendingChanges = [this] { return mbSearchPending(); };
    mSearch->validationFailed = [this] { return mbValidationFailed_; };
    mSearch->clearValidationFailed = [this] { mbValidationFailed_ = false; };
    mSearch->attach();
    mSearch->setRefused([this] { mSearch_Refused(QStringLiteral("Person")); });
}

// No phone edit while the person itself is pending.
ui::Answer frmPersonOrgInfo::mPhones_RefusePending(ui::RecordGrid& grid, ui::Answer answer)
{
    if (&grid != grdtPersons_Phone_Numbers || !mbPersonPending())
        return answer;
    mPhones->mError_IgnoreNext.skipNext();
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("A '") + kPhonesCaption + QStringLiteral("' cannot be added until all other pending changes are commited."),
               ui::OKOnly | ui::Critical, kPhonesCaption + QStringLiteral(" -- Warning"));
    return ui::Answer::Cancel;
}

ui::Answer frmPersonOrgInfo::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    return mPhones_RefusePending(grid, RecordScreen::beforeColEdit(grid, col, keyAscii));
}

ui::Answer frmPersonOrgInfo::beforeInsert(ui::RecordGrid& grid) { return mPhones_RefusePending(grid, RecordScreen::beforeInsert(grid)); }

ui::Answer frmPersonOrgInfo::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    if (&grid != grdtPersons_Phone_Numbers || (col != 1 && col != 2))
        return answer;
    return mbPersons_Phone_Numbers_IsValid(col) ? ui::Answer::GoOn : ui::Answer::Cancel;
}

bool frmPersonOrgInfo::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut) {
        if (ui::focusCrossesWindows(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason()))
            return RecordScreen::eventFilter(watched, event);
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
            if (date)
                mDateBox_Exit(static_cast<ui::MaskedEdit*>(box), sel);
            else
                mField_Exit(box, sel);
        }
        if (watched == txtJob_Title)
            txtJob_Title->setCursorPosition(0);
        return RecordScreen::eventFilter(watched, event);
    }
    if (type == QEvent::ContextMenu && (watched == txtAvailability_Comment || watched == txtEmergency_contact ||
                                        watched == txtEmergency_contact->viewport() || watched == txtStation_address_line1 ||
                                        watched == txtStation_address_city || watched == txtStation_address_state ||
                                        watched == txtStation_address_zip))
        return true; // the right button's own action below replaces the box's menu
    if (type == QEvent::MouseButtonDblClick && (watched == optSex_M || watched == optSex_F)) {
        txtSex->clear();
        mShowSex();
        // The release that ends the double-click is no second click: it would set the sex again.
        static_cast<QAbstractButton*>(watched)->setDown(false);
        return true;
    }
    if (type != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return RecordScreen::eventFilter(watched, event);
    const QList<std::pair<QLabel*, ui::MaskedEdit*>> dateLabels = {
        {lblQuals_Updated, txtQuals_Updated},
        {lblReview_Date, txtReview_Date},
        {lblAnt_Separation_Date, txtAnt_Separation_Date},
        {lblAvailability_Last_Updated, txtAvailability_Last_Updated},
        {lblDate_of_birth, txtDate_of_birth},
    };
    for (const auto& [lbl, box] : dateLabels) {
        if (watched == lbl) {
            mDateLabel_RightClick(box, lbl);
            return true;
        }
    }
    if (watched == txtAvailability_Comment) {
        mTextEdit_RightClick(txtAvailability_Comment,
                             QStringLiteral("Availability ") + gsStr_RemoveEach(lblAvailability_Comment->text(), {QStringLiteral("&"), QStringLiteral(":")}));
        return true;
    }
    if (watched == txtEmergency_contact || watched == txtEmergency_contact->viewport()) {
        mTextEdit_RightClick(txtEmergency_contact, gsStr_RemoveEach(lblEmergency_contact->text(), {QStringLiteral(":")}));
        return true;
    }
    if (watched == txtStation_address_line1 || watched == lblStation_address_line1) {
        mStationAddress_RightClick(txtStation_address_line1, true);
        return true;
    }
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
    return RecordScreen::eventFilter(watched, event);
}

// ---- availability, sex, dates, texts ----

void frmPersonOrgInfo::mSetAvailable(const QString& value)
{
    bool isNumber = false;
    const double now = txtAvailable->text().toDouble(&isNumber);
    if (!isNumber || now != value.toDouble())
        txtAvailable->setText(value);
    mShowAvailable();
}

void frmPersonOrgInfo::mShowAvailable()
{
    bool isNumber = false;
    const double v = txtAvailable->text().trimmed().toDouble(&isNumber);
    optAvailable_Yes->setChecked(isNumber && v == -1);
    optAvailable_No->setChecked(isNumber && v == 0);
}

void frmPersonOrgInfo::mSetSex(const QString& value)
{
    if (txtSex->text().toUpper() != value)
        txtSex->setText(value);
    mShowSex();
}

void frmPersonOrgInfo::mShowSex()
{
    const QString sex = txtSex->text().toUpper();
    optSex_M->setChecked(sex == u"M");
    optSex_F->setChecked(sex == u"F");
}

void frmPersonOrgInfo::mDateLabel_RightClick(ui::MaskedEdit* box, QLabel* label)
{
    gDatePanel_ForMaskedBox(box, label, mbAGO_ReadOnly());
}

void frmPersonOrgInfo::mTextEdit_RightClick(QWidget* box, const QString& title)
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
    box->setFocus();
}

// ---- the station of the person's unit ----

void frmPersonOrgInfo::mObtain_Station_info()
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
        gError_Handler(e.number(), kCaption + QStringLiteral(".datStation_info_Error"));
    }
}

void frmPersonOrgInfo::mEmpty_Station_info()
{
    datStation_info->setRecordSource({});
    datStation_info->refresh();
    for (QLineEdit* box : {txtStation_address_line1, txtStation_address_city, txtStation_address_state, txtStation_address_zip, txtStation_id})
        box->clear();
}

void frmPersonOrgInfo::mStationAddress_RightClick(QWidget* box, bool checkState)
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
    ui::popupMenu(mnuStation_Info, this);
    box->setEnabled(true);
    box->setFocus();
}

void frmPersonOrgInfo::mnuStation_Info_Maintenance_Click()
{
    // Only the levels hold the screen back: a changed State-NWCG alone goes to the station screen as
    // typed, with the saved levels.
    bool pending = false;
    for (ui::DataCombo* c : cbosOrg_Level)
        pending = pending || datPersons->boundChanged(c);
    OrgUnit shown;
    shown.state = cbosState_nwcg->text();
    shown.levels = mOrgs->maLevelTexts();
    if (!gbStation_Maintenance(this, shown, txtStation_id->text(), pending, mEditMode() == eng::dbEditAdd))
        return;
    if (mRecordCount() > 0 && !datPersons->bof() && !datPersons->eof())
        mObtain_Station_info();
}

// ---- verbs ----

bool frmPersonOrgInfo::mbBeforeVerb(Verb verb)
{
    switch (verb) {
    case Verb::Add:
    case Verb::Duplicate:
        // The person shown is saved first; a refusal keeps it.
        mbUpdate_InProgress = true;
        mbValidationFailed_ = false;
        mTB_Update();
        mbUpdate_InProgress = false;
        return !mbValidationFailed_;
    case Verb::Update:
        mState_nwcg_ShowFormat();
        mbUpdate_InProgress = true;
        mState_nwcg_RemoveDash();
        return true;
    case Verb::Delete:
        if (mEditMode() == eng::dbEditNone)
            mTB_Undo();
        return true;
    case Verb::Undo:
        return true;
    }
    return false;
}

void frmPersonOrgInfo::mAfterVerb(Verb verb, bool ran)
{
    if (verb == Verb::Update)
        mbUpdate_InProgress = false;
    if (!ran)
        return;
    if (verb == Verb::Delete) {
        if (isVisible())
            mSearch->m_cbosSearch_Persons_Sync(false);
    } else if (verb == Verb::Undo) {
        mbValidationFailed_ = false;
        mUndoButton();
    }
}

void frmPersonOrgInfo::mUndoButton()
{
    try {
        if (mRecordCount() > 0 && !datPersons->eof() && datPersons->position() >= 0) {
            datPersons->moveTo(datPersons->position()); // the record read again, with its reposition
            return;
        }
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    mTB_Add();
}

void frmPersonOrgInfo::mState_nwcg_RemoveDash() { mOrgs->mState_nwcg_RemoveDash(); }

void frmPersonOrgInfo::mTB_Update()
{
    if (!datPersons->hasRecordset())
        return;
    const int mode = mEditMode();
    if (mRecordCount() < 1 && mode != eng::dbEditAdd)
        return;
    // An update asked for is an update, from the menu as from the button: a first person typed
    // into an empty list is saved, not dropped.
    const bool wasInProgress = mbUpdate_InProgress;
    mbUpdate_InProgress = true;
    ui::setWindowHourglass(this, true);
    QString keptId;
    bool unitChanged = false;
    bool idChanged = false;
    if (mode == eng::dbEditAdd) {
        keptId = medPerson_Id->clipText().trimmed();
    } else {
        if (datPersons_Phone_Numbers->rowEdit()->holdsPending()) {
            try {
                if (!datPersons_Phone_Numbers->rowEdit()->commit()) {
                    mbValidationFailed_ = true;
                    grdtPersons_Phone_Numbers->setFocus();
                }
            } catch (const eng::RaisedError& e) {
                mbValidationFailed_ = true;
                grdtPersons_Phone_Numbers->setFocus();
                mError_grdtPersons_Phone_Numbers(e);
            }
        }
        unitChanged = datPersons->boundChanged(cbosState_nwcg);
        for (ui::DataCombo* c : cbosOrg_Level)
            unitChanged = unitChanged || datPersons->boundChanged(c);
        idChanged = datPersons->boundChanged(medPerson_Id);
    }
    bool saved = false;
    try {
        saved = datPersons->rowEdit()->commit();
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
    }
    if (saved && !mbValidationFailed_) {
        try {
            if (!keptId.isEmpty()) {
                datPersons->refresh();
                if (gbDataControl_MoveToValue(datPersons, QStringLiteral("p_person_id"), keptId)) {
                    cbosSearch_Persons->setBookmark(datPersons->recordset().bookmark());
                    datPersonsSSN->refresh();
                    if (gbDataControl_MoveToValue(datPersonsSSN, QStringLiteral("p_person_id"), keptId))
                        cbosSearch_PersonsSSN->setBookmark(datPersonsSSN->recordset().bookmark());
                    mSearch->mShowCurrent();
                }
            } else {
                // The database carried a new id into the phone rows, and the grid holds them as
                // changed so: it keeps them, and reads that person's rows whenever it reads again.
                if (idChanged)
                    datPersons_Phone_Numbers->setRecordSource(phonesOf(datPersons->recordset().value(QStringLiteral("p_person_id"))));
                if (unitChanged)
                    mObtain_Station_info();
            }
        } catch (const eng::RaisedError& e) {
            mError_datPersons(e);
        }
    }
    // The code went to the record without its dash; the box shows it with the dash again.
    mState_nwcg_ShowFormat();
    ui::setWindowHourglass(this, false);
    mbUpdate_InProgress = wasInProgress;
}

void frmPersonOrgInfo::mTB_Add()
{
    if (!datPersons->hasRecordset() || mEditMode() == eng::dbEditAdd)
        return;
    if (msAGO_DataFilter_ == gsAGO_FilterSelf && mRecordCount() > 0)
        return;
    try {
        if (!datPersons->addNew())
            return;
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    medPerson_Id->setFocus();
    for (ui::DataCombo* c : cbosOrg_Level)
        c->setText(kPlaceholder);
    try {
        mbListsShowNoPerson = true;
        mEmpty_Persons_Phone_Numbers();
        mEmpty_Station_info();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
    }
    mShowSex();
    mShowAvailable();
}

void frmPersonOrgInfo::mTB_Duplicate()
{
    // Refused to a user limited to their own person, as the button is.
    if (msAGO_DataFilter_ == gsAGO_FilterSelf || !datPersons->hasRecordset())
        return;
    QList<std::pair<QWidget*, QString>> kept;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (gvTag_Obtain(w->property("Tag").toString(), QStringLiteral("Duplicate")) != u"Yes")
            continue;
        if (auto* masked = qobject_cast<ui::MaskedEdit*>(w))
            kept.append({w, masked->maskedText()});
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            kept.append({w, line->text()});
        else if (auto* combo = qobject_cast<ui::DataCombo*>(w))
            kept.append({w, combo->text()});
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            kept.append({w, plain->toPlainText()});
    }
    try {
        if (!datPersons->addNew())
            return;
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    medPerson_Id->setFocus();
    for (const auto& [w, value] : kept) {
        if (auto* masked = qobject_cast<ui::MaskedEdit*>(w))
            masked->setMaskedText(value);
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setText(value);
        else if (auto* combo = qobject_cast<ui::DataCombo*>(w))
            combo->setText(value);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setPlainText(value);
    }
    try {
        mEmpty_Persons_Phone_Numbers();
        mEmpty_Station_info();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
    }
}

QString frmPersonOrgInfo::msDelete_Question() const
{
    QString question = QStringLiteral("Are you sure you want to Delete Person") + gsCrLf(2) + QLatin1Char('\t') + lblPerson_Id->text() +
                       medPerson_Id->maskedText() + gsCrLf() + QLatin1Char('\t') + lblName->text() + txtLast_Name->text() +
                       QStringLiteral(", ") + txtFirst_Name->text() + QLatin1Char(' ') + txtMiddle_Initial->text() + gsCrLf(2) +
                       QStringLiteral("BEWARE:  Other logically related/dependent records may exist and will be deleted if you choose 'Yes'.");
    if (msAGO_DataFilter_ == gsAGO_FilterSelf)
        question += gsCrLf(2) + QStringLiteral("ALSO BEWARE: You are currently Associated with this Person.  By Deleting this Person you "
                                               "will be DisAssociating yourself from this Person and will consequently not be "
                                               "Associated with any Person.  After the Delete is complete, this screen will close as "
                                               "it requires that you be Associated with a Person.");
    return question;
}

void frmPersonOrgInfo::mTB_Undo()
{
    try {
        if (!datPersons->hasRecordset()) {
            datPersons->refresh();
            return;
        }
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    try {
        datPersons_Phone_Numbers->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
    } catch (const eng::RaisedError& e) {
        mError_grdtPersons_Phone_Numbers(e);
    }
    const bool adding = mEditMode() == eng::dbEditAdd;
    try {
        const QScopedValueRollback undoing(mbUndoing, true);
        datPersons->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
    }
    if (adding && mRecordCount() > 0 && !datPersons->bof() && !datPersons->eof()) {
        try {
            mObtain_Station_info();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(" -- mTB_Undo.mObtain_Station_info"));
        }
        try {
            mObtain_Persons_Phone_Numbers();
        } catch (const eng::RaisedError& e) {
            mError_grdtPersons_Phone_Numbers(e);
        }
    }
    mShowAvailable();
    mShowSex();
}

// ---- menus ----

void frmPersonOrgInfo::mnuReports_Click()
{
    gReports_Show(this);
}

void frmPersonOrgInfo::mnu_refdata_Click()
{
    if (!mbPersons_IsValid(0) || mbValidationFailed_)
        return;
    mState_nwcg_ShowFormat();
    mbUpdate_InProgress = true;
    mState_nwcg_RemoveDash();
    if (datPersons_Phone_Numbers->rowEdit()->holdsPending() &&
        (!mbPersons_Phone_Numbers_IsValid(1) || !mbPersons_Phone_Numbers_IsValid(2))) {
        mbUpdate_InProgress = false;
        return;
    }
    if (datPersons_Phone_Numbers->rowEdit()->holdsPending()) {
        mbUpdate_InProgress = false;
        ui::msgBox(QStringLiteral("Please save or cancel phone edit."), ui::OKOnly, QString());
        return;
    }
    mTB_Update();
    mbUpdate_InProgress = false;
    if (mbValidationFailed_)
        return;
    // The main window's reference-data menu, popped up on this screen.
    if (!gRefDataMenu_Popup(this))
        return;
    mRefresh_LookupDataControls();
    // A code renamed there is carried into the person (the engine took it in): shown as stored,
    // what was typed kept.
    datPersons->showUnchangedBoxes();
    mState_nwcg_ShowFormat();
    // The unit's station is found under the unit's codes as they are now.
    if (datPersons->position() >= 0 && mEditMode() != eng::dbEditAdd)
        mObtain_Station_info();
}

void frmPersonOrgInfo::mRefresh_LookupDataControls()
{
    QList<ui::DataControl*> lookups{datNWCGs};
    for (ui::DataControl* d : datOrgs_Level)
        lookups << d;
    lookups << datPhone_Number_Types << datJet_Ports << datStation_info << datEmployment_Statuses;
    forms::refreshEach(lookups, kCaption);
}

} // namespace zefra
