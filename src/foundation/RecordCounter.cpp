/*
 * Hands out running numbers from counters stored as text in a parameter table. The value is read,
 * raised and written back on one recordset opened with dbDenyWrite, within one transaction, so a
 * failure part way leaves the old value. The station identifier is the same counter step, padded.
 * Each layer wraps the error of the one below, so a station failure carries both texts, while
 * gsMsg keeps only the inner one.
 */
#include "foundation/RecordCounter.h"

#include "foundation/Globals.h"
#include "platform/engine/Engine.h"

#include <cmath>
#include <limits>

namespace zefra {

namespace eng = platform::engine;

namespace {

constexpr qint64 kCounterMax = 2100000000;
const QString kTwoLineBreaks = QStringLiteral("\r\n\r\n");

// The stored text read as a 32-bit whole number, rounding as the original conversion did.
qint32 toLong(const QVariant& value)
{
    // Tested first, because a null turned into text would be empty and raise TypeMismatch instead.
    if (value.isNull())
        throw eng::RaisedError(eng::err::InvalidUseOfNull, eng::standardDescription(eng::err::InvalidUseOfNull));
    const QString text = value.toString().trimmed();
    bool ok = false;
    double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw eng::RaisedError(eng::err::TypeMismatch, eng::standardDescription(eng::err::TypeMismatch));
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    number = std::nearbyint(number);
    // Must precede the cast, which is undefined for a double outside the range.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw eng::RaisedError(eng::err::Overflow, eng::standardDescription(eng::err::Overflow));
    return static_cast<qint32>(number);
}

} // namespace

qint32 glObtainNext_PT_Id(eng::Database& database, const QString& key)
{
    eng::Workspace workspace;
    // Stays false when workspace() or beginTrans() fails, as there is then nothing to roll back.
    bool began = false;
    try {
        workspace = database.workspace();
        workspace.beginTrans();
        began = true;
        eng::Recordset rs = database.openRecordset(
            eng::SqlFragment("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = ?", {key}), eng::dbOpenDynaset,
            eng::dbDenyWrite, eng::dbOptimistic);
        rs.edit();
        // Widened before adding, so 2147483647 becomes 2147483648 instead of overflowing.
        qint64 next = static_cast<qint64>(toLong(rs.value(QStringLiteral("PT_Value")))) + 1;
        if (next > std::numeric_limits<qint32>::max())
            throw eng::RaisedError(eng::err::Overflow, eng::standardDescription(eng::err::Overflow));
        // A stored 2100000000 to 2147483646 restarts at 1; 2147483647 has already raised Overflow
        // above.
        if (next > kCounterMax)
            next = 1;
        rs.setValue(QStringLiteral("PT_Value"), QString::number(next));
        rs.update();
        rs.close();
        workspace.commitTrans();
        return static_cast<qint32>(next);
    } catch (const eng::RaisedError& e) {
        gsMsg = QStringLiteral("glObtainNext_PT_Id Failed because:") + kTwoLineBreaks + QString::number(e.number()) +
                QStringLiteral(" -- ") + e.description();
        if (began) {
            try {
                workspace.rollback();
            } catch (const eng::RaisedError&) {
                // The transaction already ended with its connection.
            }
        }
        throw eng::RaisedError(32768, gsMsg, QStringLiteral("glObtainNext_PT_Id"));
    }
}

QString glObtainNext_PT_Station_id(eng::Database& database)
{
    try {
        const qint32 id = glObtainNext_PT_Id(database, QStringLiteral("si_station_id"));
        // 42 becomes "0000000042"; the highest counter value has exactly ten digits, so none is
        // cut or widened.
        return QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'));
    } catch (const eng::RaisedError& e) {
        throw eng::RaisedError(32769,
                               QStringLiteral("glObtainNext_PT_Station_id Failed because:") + kTwoLineBreaks +
                                   QString::number(e.number()) + QStringLiteral(" -- ") + e.description(),
                               QStringLiteral("glObtainNext_PT_Station_id"));
    }
}

} // namespace zefra
