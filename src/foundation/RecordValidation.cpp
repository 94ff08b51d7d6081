/*
 * Builds the texts record screens show, looks typed codes up in pick lists, and prepares a pending
 * record for saving. Both pick-list checks go through findIn, which searches a clone. Audit stamps
 * go through gRecord_SetField, so they land in whichever row edit is in use, the grid's or the
 * data control's. The blank-to-Null helpers write to the data control directly and touch just the
 * boxes it reports as changed.
 */
#include "foundation/RecordValidation.h"

#include "foundation/Globals.h"
#include "foundation/TextHelpers.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/RecordGrid.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QWidget>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

bool findIn(ui::DataControl* list, const eng::Criteria& criteria)
{
    if (!list || !list->hasRecordset())
        return false;
    eng::ReadRecordset rs = list->cloneRecordset();
    if (rs.recordCount() == 0)
        return false;
    return rs.findFirst(criteria);
}

} // namespace

// "&Name:" becomes "Name", while "R&&D:" becomes "R&D", since one "&" is taken out.
QString gsField_Name(const QString& labelCaption)
{
    return gsStr_RemoveEach(labelCaption, {QStringLiteral("&"), QStringLiteral(":")});
}

// A colon stays here, unlike in gsField_Name: "&Orders:" gives "Orders: -- Edit Warning".
QString gsEditWarning_Title(const QString& caption)
{
    return gsStr_RemoveEach(caption, {QStringLiteral("&")}) + QStringLiteral(" -- Edit Warning");
}

QString gsMsg_MustEnter(const QString& name) { return QStringLiteral("You must enter a '") + name + QStringLiteral("' value."); }

QString gsMsg_MustSelectValid(const QString& name)
{
    return QStringLiteral("You must enter or select a valid '") + name + QStringLiteral("' value.");
}

QString gsMsg_MustSelectExisting(const QString& name)
{
    return QStringLiteral("You must enter or select an existing '") + name + QStringLiteral("' value.");
}

// One pair of quotes spans both names: City and State read as 'City / State'.
QString gsMsg_MustSelectCombination(const QString& first, const QString& second)
{
    return QStringLiteral("You must enter or select an existing combination of '") + first + QStringLiteral(" / ") + second +
           QStringLiteral("' values.");
}

bool gbPickList_Contains(ui::DataControl* list, const QString& codeColumn, const QString& text)
{
    return findIn(list, eng::Criteria::equal(codeColumn, text));
}

bool gbPickList_ContainsPair(ui::DataControl* list, const QString& firstColumn, const QString& first,
                             const QString& secondColumn, const QString& second)
{
    return findIn(list, eng::Criteria::equal(firstColumn, first) && eng::Criteria::equal(secondColumn, second));
}

bool gbRecord_IsAdding(ui::DataControl* dat, ui::RecordGrid* grid)
{
    if (grid && grid->onAddNewRow())
        return true;
    return dat && dat->editMode() == eng::dbEditAdd;
}

// The grid wins when given, and dat is then not touched; without a grid, dat must not be null.
void gRecord_SetField(ui::DataControl* dat, ui::RecordGrid* grid, const QString& field, const QVariant& value)
{
    (grid ? grid->rowEdit() : dat->rowEdit())->setField(field, value);
}

void gRecord_StampAudit(ui::DataControl* dat, ui::RecordGrid* grid, const QString& prefix)
{
    const bool adding = gbRecord_IsAdding(dat, grid);
    // A save with nothing changed is no save: it writes nothing, so it stamps nothing.
    if (!adding && !dat->holdsChange())
        return;
    // Read once, so a new record gets exactly the same moment as its created and its modified
    // date.
    const QDateTime now = rt::Clock::now();
    gRecord_SetField(dat, grid, prefix + QStringLiteral("_modified_date"), now);
    gRecord_SetField(dat, grid, prefix + QStringLiteral("_modified_by"), gsUser_Id);
    if (adding) {
        gRecord_SetField(dat, grid, prefix + QStringLiteral("_created_date"), now);
        gRecord_SetField(dat, grid, prefix + QStringLiteral("_created_by"), gsUser_Id);
    }
}

bool gbField_IsAudit(const QString& field)
{
    // Anchored at both ends with no underscore in the prefix: "ptar_Modified_By" matches,
    // "_created_by" does not, as the prefix needs at least one character.
    static const QRegularExpression audit(QStringLiteral("^[^_]+_(created|modified)_(date|by)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return audit.match(field).hasMatch();
}

void gRecord_EmptyTextsToNull(ui::DataControl* dat, const QList<QWidget*>& optionalBoxes)
{
    for (QWidget* box : optionalBoxes) {
        if (!dat->boundChanged(box))
            continue;
        // Qt's USER property is the value a widget class is edited through, so one loop serves
        // different kinds of box. Text made of spaces is not empty and stays as typed.
        const QVariant text = box->property(box->metaObject()->userProperty().name());
        if (!text.toString().isEmpty())
            continue;
        dat->writeBoundAs(box, QVariant());
    }
}

void gRecord_DatesToNull(ui::DataControl* dat, const QList<ui::MaskedEdit*>& dateBoxes)
{
    for (ui::MaskedEdit* box : dateBoxes) {
        if (!dat->boundChanged(box))
            continue;
        const QString text = box->maskedText();
        // Two tests, because a box can be blank without showing "_", or partly typed with some
        // left: "12/__/1999" goes to Null, "12/31/1999" is written as that text.
        const bool blank = box->clipText().trimmed().isEmpty() || text.contains(QLatin1Char('_'));
        dat->writeBoundAs(box, blank ? QVariant() : QVariant(text));
    }
}

} // namespace zefra
