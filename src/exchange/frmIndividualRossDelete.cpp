/*
 * Deletes persons the user has picked from a list, after a confirmation. On load the picker gets a
 * callback that queries the persons and keeps the user's data filter in mFilter; mDelete later
 * joins that same filter to the chosen IDs. The deletion reports its progress on prgJob, and the
 * window closes whatever its outcome. The shared selection kind is cleared only when the window is
 * left by other means than its buttons.
 */
#include "exchange/frmIndividualRossDelete.h"

#include "exchange/ExchangeState.h"
#include "exchange/RossScreens.h"
#include "foundation/AppDatabase.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"

#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {
const QString kTitle = QStringLiteral("Zefra");
}

frmIndividualRossDelete::frmIndividualRossDelete(QWidget* parent) : ShellDialog(ScreenGuard::object(QStringLiteral("frmIndividualRossDelete")), parent)
{
    setObjectName(QStringLiteral("frmIndividualRossDelete"));
    setWindowTitle(QStringLiteral("Zefra  Delete People Individually"));
    setClientTwips(11280, 6600);
    picker = new exchange::RossPicker(this, 120, 120, 6360);
    cmdSelPeople = exchange::gRoss_cmdSelPeople(this, QStringLiteral("Delete"), QStringLiteral("Cancel"),
                                                {QRect(9720, 4800, 1440, 495), QRect(9720, 5400, 1440, 495)});
    connect(cmdSelPeople[0], &QPushButton::clicked, this, &frmIndividualRossDelete::mDelete);
    connect(cmdSelPeople[1], &QPushButton::clicked, this, [this] {
        mbClosedByButton = true;
        unload();
    });
    // Over the foot of the lists while a deletion runs.
    prgJob = new platform::ui::ProgressLine(QStringLiteral("persons"), this);
    placeTwips(prgJob, 120, 6180, 8520, 375);
    gCenterForm(this);
}

bool frmIndividualRossDelete::load()
{
    mbClosedByButton = false;
    picker->load([this] {
        // Kept in a member because mDelete needs it again, so load has to run the picker's
        // callback before a deletion can be limited by it.
        mFilter = gExchange_UserDataFilter(QStringLiteral("frmIndividualRossDelete"));
        // Smith, Ann and B become "Smith,Ann B". The coalesce is needed because joining a null in
        // SQL makes the whole text null, and a missing middle initial would otherwise blank the
        // name. Sorting by column 2 as well gives persons of the same name a fixed order by ID.
        eng::SqlFragment sql("SELECT rtrim(p_last_name) || ',' || rtrim(p_first_name) || ' ' || "
                             "rtrim(coalesce(p_middle_initial, '')) AS Name, p_person_id FROM tbl_zefra_persons");
        if (!mFilter.isEmpty())
            sql += eng::SqlFragment(" WHERE ") + mFilter;
        sql.append(QStringLiteral(" ORDER BY 1, 2"));
        QList<exchange::RossPerson> persons;
        eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            persons.append({rs.value(0).toString(), rs.value(1).toString()});
        return persons;
    });
    return true;
}

// The buttons set the flag before they unload, so the selection kind survives them; the cancel
// request leaves it false and the kind is cleared here.
void frmIndividualRossDelete::unloading()
{
    if (!mbClosedByButton)
        gsExport_SelectionKind.clear();
}

void frmIndividualRossDelete::mDelete()
{
    if (exchange::gbRoss_DeleteRefusedReadOnly(mbAGO_ReadOnly()))
        return;
    if (picker->chosen().isEmpty()) {
        ui::msgBox(QStringLiteral("You have not selected any individuals to Delete."), ui::OKOnly | ui::Information, kTitle);
        return;
    }
    // Set before the question, because the window unloads after a No as well as after a deletion
    // or an error.
    mbClosedByButton = true;
    if (ui::msgBox(QStringLiteral("Are you sure that you want to delete all the selected individuals from your database?"),
                   ui::YesNo, kTitle) == ui::Yes) {
        // The data filter holds at the deletion too: only persons the user may see can go.
        eng::SqlFragment where = exchange::gsPersonIds_In(QStringLiteral("p_person_id"), picker->chosenIds());
        // The parentheses keep an OR in the filter from widening the deletion: ids AND a OR b
        // would also match persons who were never picked but meet b.
        if (!mFilter.isEmpty())
            where += eng::SqlFragment(" AND (") + mFilter + eng::SqlFragment(")");
        try {
            exchange::gDelete_PersonsAndReport(where, prgJob);
        } catch (const eng::RaisedError& e) {
            ui::msgBox(e.description(), ui::OKOnly);
        }
    }
    unload();
}

} // namespace zefra
