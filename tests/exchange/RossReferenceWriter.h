#pragma once

#include "exchange/RossExport.h"

// The ROSS document as the first writer made it (the whole text in memory, one joined query, the
// encoding afterwards), kept as the reference the streaming writer must match byte for byte.
namespace zefra::exchange::reference {

struct RossReferenceDocument {
    QString xml;
    qint64 rows = 0;
    qint64 certifications = 0;
};

RossReferenceDocument gRossReference_Document(platform::engine::Database& db, const QStringList& personIds,
                                              const RossExportOptions& options, const QDateTime& now);
QByteArray gRossReference_Encode(const QString& text, bool xml);

} // namespace zefra::exchange::reference
