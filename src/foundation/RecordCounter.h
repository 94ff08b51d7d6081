#pragma once

#include <QString>

namespace platform::engine {
class Database;
}

namespace zefra {

// Advances the counter of tbl_zefra_parameters under key inside one engine transaction and returns
// the new value (after 2100000000 comes 1). Failure: raises platform::engine::RaisedError 32768 whose
// description, also left in gsMsg, names the failed step's error; nothing is changed.
qint32 glObtainNext_PT_Id(platform::engine::Database& database, const QString& key);

// The next station identifier: the "si_station_id" counter as ten digits. Failure: RaisedError 32769.
QString glObtainNext_PT_Station_id(platform::engine::Database& database);

} // namespace zefra
