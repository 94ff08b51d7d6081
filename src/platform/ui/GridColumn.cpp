/*
 * Holds one grid column's settings and turns values into shown text and typed text back into
 * values. Setters that affect the display store the new setting first and then notify the owner,
 * which can therefore read it from the column during the call. The owner is called without a null
 * check, so it must exist for as long as the column is used. Value items are tried first in both
 * directions, ahead of the check-box reading and the formats.
 */
#include "platform/ui/GridColumn.h"

#include "platform/runtime/Format.h"

#include <QDateTime>
#include <QWidget>

namespace platform::ui {

bool gridValueIsTrue(const QVariant& v)
{
    // Text is matched by word because toInt() gives 0 for "True" or "yes"; text outside this list,
    // such as "2", reads as false.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == u"true" || t == u"-1" || t == u"1" || t == u"yes" || t == u"on";
    }
    return v.toInt() != 0 || (v.typeId() == QMetaType::Bool && v.toBool());
}

GridColumn::GridColumn(GridColumnOwner* owner, int index, const QString& caption, const QString& dataField, int widthTwips)
    : mOwner(owner), mIndex(index), mCaption(caption), mDataField(dataField), mWidth(widthTwips)
{
}

void GridColumn::setCaption(const QString& caption)
{
    mCaption = caption;
    mOwner->columnChanged(this);
}

void GridColumn::setDataField(const QString& field)
{
    mDataField = field;
    // A new field goes through its own notification, since it alters what is read for the rows and
    // not just how they look.
    mOwner->columnFieldChanged(this);
}

void GridColumn::setWidth(int twips)
{
    mWidth = twips;
    mOwner->columnChanged(this);
}

void GridColumn::setNumberFormat(const QString& format)
{
    mFormat = format;
    mOwner->columnChanged(this);
}

void GridColumn::setFormatRule(std::function<QString(const QString&)> rule)
{
    mFormatRule = std::move(rule);
    mOwner->columnChanged(this);
}

void GridColumn::setVisible(bool visible)
{
    mVisible = visible;
    mOwner->columnChanged(this);
}

void GridColumn::setGrowsToData(bool on)
{
    mGrowsToData = on;
    mOwner->columnChanged(this);
}

void GridColumn::setButton(bool button)
{
    mButton = button;
    mOwner->columnChanged(this);
}

void GridColumn::setCheckBox(bool checkBox)
{
    mCheckBox = checkBox;
    mOwner->columnChanged(this);
}

void GridColumn::setTickedValues(const QList<int>& values)
{
    mTickedValues = values;
    mOwner->columnChanged(this);
}

void GridColumn::setHeadingStyle(const QString& styleName)
{
    mHeadingStyle = styleName;
    mOwner->columnHeadingChanged(this);
}

void GridColumn::setValueItems(const QList<ValueItem>& items, bool translate)
{
    mValueItems = items;
    mTranslate = translate;
    mOwner->columnChanged(this);
}

// The QPointer clears itself when the list's window is destroyed, and mDropDown does not; testing
// the window keeps a dangling list pointer from being returned.
CellList* GridColumn::dropDown() const { return mDropDownWidget ? mDropDown : nullptr; }

void GridColumn::setDropDown(CellList* dropDown)
{
    mDropDown = dropDown;
    mDropDownWidget = dropDown ? dropDown->listWidget() : nullptr;
}

QString GridColumn::displayText(const QVariant& value) const
{
    // Tested before the check-box case, so a null shows as empty text there and not as "False".
    if (value.isNull())
        return QString();
    if (mTranslate) {
        const QString stored = value.toString();
        for (const ValueItem& item : mValueItems) {
            // The first match in list order wins, ignoring case; a value matching no item falls
            // through to the cases below.
            if (item.value.toString().compare(stored, Qt::CaseInsensitive) == 0)
                return item.display;
        }
    }
    if (mCheckBox)
        return gridValueIsTrue(value) ? QStringLiteral("True") : QStringLiteral("False");
    // A rule replaces mFormat entirely: when it answers with an empty text, the defaults by type
    // apply, not the number format.
    const QString format = mFormatRule ? mFormatRule(value.toString()) : mFormat;
    if (!format.isEmpty())
        return runtime::format(value, format);
    switch (value.typeId()) {
    case QMetaType::QDate: return runtime::format(value, QStringLiteral("mm/dd/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight counts as no time, so only the date is shown; one second past
        // midnight brings the time back.
        return runtime::format(value, dt.time() == QTime(0, 0) ? QStringLiteral("mm/dd/yyyy")
                                                              : QStringLiteral("mm/dd/yyyy hh:nn:ss"));
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return runtime::format(value);
    default: return value.toString();
    }
}

QVariant GridColumn::valueOfText(const QString& text) const
{
    for (const ValueItem& item : mValueItems) {
        // Where two items share a display text, the earlier one's value is stored.
        if (item.display.compare(text, Qt::CaseInsensitive) == 0)
            return item.value;
    }
    if (mCheckBox)
        return gridValueIsTrue(text);
    return text;
}

} // namespace platform::ui
