#include "foundation/Lookups.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// A database opened for one call, released when the call ends however it ends.
struct OwnedDatabase {
    eng::Database db;
    ~OwnedDatabase()
    {
        if (db.isOpen())
            db.close();
    }
};

} // namespace

QVariant gsSQL_Obtain_xGenVal(const eng::SqlFragment& sql, const LookupDatabase& database, bool trapErrors,
                              const QString& title)
{
    QVariant result;
    try {
        OwnedDatabase owned;
        eng::Database db;
        if (const eng::Database* open = database.open()) {
            db = *open;
        } else {
            owned.db = eng::DBEngine::instance().openDatabase(database.path().isEmpty() ? gsApplicationMdb : database.path());
            db = owned.db;
        }
        eng::Recordset rs = db.openRecordset(sql, eng::dbOpenSnapshot);
        if (!rs.eof()) {
            result = rs.value(QStringLiteral("xGenVal"));
            // The engine's Null is an invalid variant; a row's Null must not read as "no row".
            if (!result.isValid())
                result = QVariant(QMetaType::fromType<std::nullptr_t>());
        }
        rs.close();
    } catch (const eng::RaisedError& e) {
        if (!trapErrors)
            throw;
        eng::setCurrentError(e);
        gError_DataAccess(title);
    }
    return result;
}

int glCount_TrainingScheduled(const eng::Database& database)
{
    // The join keeps the count at the number of scheduled courses (at most one instructor each).
    eng::Database db = database;
    eng::Recordset rs = db.openRecordset("Select count(*) from tbl_zefra_training_scheduled a left join "
                                         "tbl_zefra_persons b on a.ts_instructor_id = b.p_person_id ",
                                         eng::dbOpenDynaset);
    const int count = rs.value(0).toInt();
    rs.close();
    return count;
}

} // namespace zefra
