// Export files for the import scenarios, written from a database file as another installation would.
#include "scenario_runner/Procedures.h"

#include "exchange/ExchangeFiles.h"
#include "platform/engine/Engine.h"

#include <QDir>
#include <QFileInfo>

namespace {

namespace eng = platform::engine;
namespace xch = zefra::exchange;

QString exchangeText(const QVariantList& a, int i) { return zefra::scenario::argText(a, i); }

} // namespace

// A regular export of every catalogue table of the database.
ZEFRA_SCENARIO_PROCEDURE(test_ExportAll, "DATABASE FILE", [](const QVariantList& a) {
    eng::DBEngine engine;
    eng::Database db = engine.openDatabase(exchangeText(a, 0));
    QStringList tables;
    for (const xch::CatalogueRow& row : xch::gExport_Catalogue(db))
        tables << row.tableName;
    QDir().mkpath(QFileInfo(exchangeText(a, 1)).path());
    xch::gExport_WriteRegular(db, exchangeText(a, 1), tables, {});
    db.close();
    return QVariant();
}, 2, 2);

// An individual export of the persons whose ids are given.
ZEFRA_SCENARIO_PROCEDURE(test_ExportPersons, "DATABASE FILE ID...", [](const QVariantList& a) {
    eng::DBEngine engine;
    eng::Database db = engine.openDatabase(exchangeText(a, 0));
    eng::SqlFragment chosen("p.p_person_id IN (");
    for (int i = 2; i < a.size(); ++i) {
        if (i > 2)
            chosen.append(QStringLiteral(", "));
        chosen.bind(exchangeText(a, i));
    }
    chosen.append(QStringLiteral(")"));
    xch::gExport_MakeTmpPersons(db, chosen);
    QDir().mkpath(QFileInfo(exchangeText(a, 1)).path());
    xch::gExport_WriteIndividual(db, exchangeText(a, 1));
    db.close();
    return QVariant();
}, 3, 20);
