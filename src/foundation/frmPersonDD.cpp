#include "foundation/frmPersonDD.h"

#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <utility>

namespace zefra {

namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

const QString kNameField = QStringLiteral("p_name_last_first_mi");

// The fields are read by position: id, display name, last, first, middle initial, e-mail; ordered by
// the display name. Only the persons the data filter of the caller's screen allows.
engine::SqlFragment personsQuery(const QString& dataFilterObject)
{
    engine::SqlFragment sql(QStringLiteral("Select p_person_id, p_name_last_first_mi, p_last_name, ")
                            + QStringLiteral("p_first_name, p_middle_initial, p_electronic_address from tbl_zefra_persons"));
    if (!dataFilterObject.isEmpty())
        sql += gAGO_DataFilter_Persons(gsAGO_ObtainDataFilter(dataFilterObject)).sWhere_Clause;
    sql.append(QStringLiteral(" order by 2"));
    return sql;
}

void sayInvalid(const QString& text)
{
    ui::msgBox(text, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
}

} // namespace

frmPersonDD::frmPersonDD(QWidget* parent, QString dataFilterObject)
    : ShellDialog(ScreenGuard::unguarded(), parent), msDataFilterObject(std::move(dataFilterObject))
{
    setObjectName(QStringLiteral("frmPersonDD"));
    setWindowTitle(QStringLiteral("Zefra  Select Person"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    menuBar = new QMenuBar(this);
    mnu_Refresh = menuBar->addAction(QStringLiteral("Refresh"));
    mnu_Refresh->setObjectName(QStringLiteral("mnu_Refresh"));

    // The snapshot the list shows: never on the screen, never written.
    datPersons = new ui::DataControl(this);
    datPersons->setObjectName(QStringLiteral("datPersons"));
    datPersons->setVisible(false);
    datPersons->setReadOnly(true);
    datPersons->setRecordsetType(engine::dbOpenSnapshot);

    lblPerson_Id = new QLabel(QStringLiteral("Person Name and ID"), this);
    lblPerson_Id->setObjectName(QStringLiteral("lblPerson_Id"));
    // Every person listed; typing moves the list to the first name the text begins (the one
    // type-ahead rule of the data combos), Enter takes that person.
    SSDBCombo1 = new ui::DataCombo(this);
    SSDBCombo1->setObjectName(QStringLiteral("SSDBCombo1"));
    SSDBCombo1->addColumn(QStringLiteral("Name"), kNameField, 4800);
    SSDBCombo1->addColumn(QStringLiteral("ID"), QStringLiteral("p_person_id"), 1300)->setNumberFormat(QStringLiteral("@@@-@@-@@@@"));
    SSDBCombo1->setListField(kNameField);
    SSDBCombo1->setDataControl(datPersons);
    lblPerson_Id->setBuddy(SSDBCombo1);
    // Any key but Enter opens the list (Esc is the window's).
    connect(SSDBCombo1, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        if (keyAscii != 13 && keyAscii != 27 && !SSDBCombo1->droppedDown())
            SSDBCombo1->setDroppedDown(true);
    });

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdEXIT = new QPushButton(QStringLiteral("EXIT"), this);
    cmdEXIT->setObjectName(QStringLiteral("cmdEXIT"));
    cmdEXIT->setAutoDefault(false);

    using platform::twipsToPixels;
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, twipsToPixels(7350), top);
    placeTwips(lblPerson_Id, 240, 240, 6870, 255);
    lblPerson_Id->move(lblPerson_Id->x(), lblPerson_Id->y() + top);
    placeTwips(SSDBCombo1, 240, 555, 6870, 360);
    SSDBCombo1->move(SSDBCombo1->x(), SSDBCombo1->y() + top);
    placeTwips(cmdOK, 240, 3135, 1215, 450);
    cmdOK->move(cmdOK->x(), cmdOK->y() + top);
    placeTwips(cmdEXIT, 5895, 3135, 1215, 450);
    cmdEXIT->move(cmdEXIT->x(), cmdEXIT->y() + top);
    resize(twipsToPixels(7350), twipsToPixels(3825) + top);
    // Centred, so its title bar is never above the screen's top edge.
    gCenterForm(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmPersonDD::mOK);
    connect(cmdEXIT, &QPushButton::clicked, this, [this] {
        gbPersonDD_Canceled = true;
        hide();
    });
    connect(mnu_Refresh, &QAction::triggered, this, [this] {
        mPersons_Open();
        platform::ui::Hourglass hourglass;
        mFillList();
    });

    mPersons_Open();
    mFillList();
}

frmPersonDD::~frmPersonDD() { mPersons_Close(); }

void frmPersonDD::mPersons_Close()
{
    try {
        datPersons->close();
        mdbPersons.close();
    } catch (const engine::RaisedError&) {
        // Nothing to keep of a connection that is going.
    }
    datPersons->setDatabase(engine::Database());
    mdbPersons = engine::Database();
}

void frmPersonDD::mPersons_Open()
{
    platform::ui::Hourglass hourglass;
    mPersons_Close();
    try {
        mdbPersons = engine::DBEngine::instance().defaultWorkspace().openDatabase(gsApplicationMdb, false, true);
        datPersons->setDatabase(mdbPersons);
        datPersons->setRecordSource(personsQuery(msDataFilterObject));
        datPersons->refresh();
    } catch (const engine::RaisedError& error) {
        mPersons_Close();
        engine::clearCurrentError();
        platform::ui::msgBox(error.description(), platform::ui::OKOnly);
    }
}

void frmPersonDD::mFillList()
{
    // Nothing is picked until the user picks.
    SSDBCombo1->setDroppedDown(false);
    SSDBCombo1->setText(QString());
    SSDBCombo1->setBookmark(engine::Bookmark());
}

bool frmPersonDD::listShown() const { return SSDBCombo1->droppedDown(); }

void frmPersonDD::mOK()
{
    if (!datPersons->hasRecordset() || datPersons->recordCount() == 0) {
        sayInvalid(QStringLiteral("There are no valid selections. Database is probably empty."));
        return;
    }
    const QString typed = SSDBCombo1->text().trimmed();
    try {
        // The combo's row: the one picked or typed; a name typed with blanks around it stands on
        // the first name it begins without them.
        engine::ReadRecordset rs = datPersons->cloneRecordset();
        bool onRow = false;
        if (const engine::Bookmark at = SSDBCombo1->bookmark(); at.valid) {
            rs.setBookmark(at);
            onRow = true;
        } else if (!typed.isEmpty()) {
            onRow = rs.findFirst(engine::Criteria(kNameField, engine::Criteria::Like, engine::jetLikeEscape(typed) + QLatin1Char('*')));
        }
        const QString id = onRow ? rs.value(0).toString() : QString();
        rs.moveFirst();
        const bool found = onRow && rs.findFirst(engine::Criteria::equal(QStringLiteral("p_person_id"), id));
        if (!found || typed != rs.value(1).toString().trimmed()) {
            sayInvalid(QStringLiteral("Please select a valid Zefra person."));
            return;
        }
        gbPersonDD_Canceled = false;
        msPID = rs.value(0).toString();
        msLName = rs.value(2).toString();
        msFName = rs.value(3).toString();
        msMI = rs.value(4).toString();
        msEMAIL = rs.value(5).toString();
    } catch (const engine::RaisedError& error) {
        engine::clearCurrentError();
        platform::ui::msgBox(error.description(), platform::ui::OKOnly);
        return;
    }
    hide();
}

// Each opening starts in the name box, the last pick's text selected: the name typed at once replaces
// it, and no key goes to OK, where that pick's click left the focus.
void frmPersonDD::showEvent(QShowEvent* event)
{
    ShellDialog::showEvent(event);
    SSDBCombo1->setFocus(Qt::OtherFocusReason);
    SSDBCombo1->lineEdit()->selectAll();
}

// Closing the window while it is shown is an EXIT: the caller must not take an empty choice as a pick.
void frmPersonDD::cancelRequested() { cmdEXIT->click(); }

void frmPersonDD::unloading() { mPersons_Close(); }

} // namespace zefra
