#pragma once

#include "platform/ui/RowEdit.h"

#include <QHash>
#include <QVariant>

#include <functional>

namespace testsupport {

// A row of three text columns (0, 1, 2) without a view: stored values, the new row when asked, and
// what the row edit asked of it; the grid's events (a column check that can refuse, BeforeInsert)
// answered by the functions given, as the grid's window answers them.
class TableColumns : public platform::ui::RowColumns {
public:
    bool newRow = false;
    QHash<int, QVariant> stored{{0, "S-130"}, {1, "WF"}, {2, "North Hall"}};
    std::function<bool()> insert = [] { return true; };
    std::function<bool(int col)> colUpdate = [](int) { return true; };

    bool onNewRow() const override { return newRow; }
    bool cellShown(int col) const override { return col >= 0 && col < 3; }
    QVariant storedCell(int col) const override { return newRow ? QVariant() : stored.value(col); }
    bool cellEditable(int) const override { return true; }
    QString cellEditText(int, const QVariant& value) const override { return value.toString(); }
    QString cellTyped(int, const QString& text) const override { return text; }
    QString cellTaken(int, const QString& text) const override { return text; }
    QVariant cellValueOfText(int, const QString& text) const override { return text; }
    QString cellField(int col) const override { return QStringLiteral("f%1").arg(col); }
    QVariant cellStoredForm(int, const QVariant& value) const override { return value; }
    int cellOfField(const QString& field) const override
    {
        for (int col = 0; col < 3; ++col) {
            if (cellField(col) == field)
                return col;
        }
        return -1;
    }
    bool cellEditBegins(int, int) override { return true; }
    bool addBegins() override { return insert(); }
    bool cellValueTaken(int col, const QVariant&) override { return colUpdate(col); }
    bool rowWriteBegins() override { return true; }
};

} // namespace testsupport
