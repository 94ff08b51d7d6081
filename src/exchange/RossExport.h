#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QByteArray>
#include <QIODevice>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The XML file of qualified persons for ROSS and its listing of short person ids: plain functions
// over the application database, so that both export screens and the tests share one writer.
namespace zefra::exchange {

// The certification levels of the four check boxes, in their order.
inline const std::array<QString, 4> kRossLevelNames{QStringLiteral("National"), QStringLiteral("State"),
                                                   QStringLiteral("Region"), QStringLiteral("Agency")};
using RossLevels = std::array<bool, 4>;

// "<column> IN (the ids)", the ids bound as one value, so that any number of them costs one value.
// `column` is code text, never data.
platform::engine::SqlFragment gsPersonIds_In(const QString& column, const QStringList& personIds);

// The condition on the persons × qualifications × positions join that makes a record qualify: a
// current "JOB" or "TRN" record of a person fit enough for the position. `now` is bound.
platform::engine::SqlFragment gsRoss_QualifyingWhere(const QDateTime& now);
// " AND pq_qualification_level IN (...)" of the ticked levels; empty when none or all are ticked.
platform::engine::SqlFragment gsRoss_LevelCondition(const RossLevels& levels);
// The join every ROSS query reads.
QString gsRoss_Source();

// A person of a screen's list: one entry per person with a qualifying record.
struct RossPerson {
    QString name; // "Last,First MI", each right-trimmed
    QString personId;
};
// The persons with a qualifying record who also meet `personsWhere` (conditions on tbl_zefra_persons,
// each starting with " AND "), ordered by name.
QList<RossPerson> gRoss_PersonList(platform::engine::Database& db, const platform::engine::SqlFragment& personsWhere,
                                   const QDateTime& now);

// How many qualifying records (under the level condition) the given persons have; every person's
// records when `personIds` is null.
qint64 gRoss_CountQualifying(platform::engine::Database& db, const QStringList* personIds, const RossLevels& levels,
                             const QDateTime& now);

// ---- short ids ----

// A person with a qualifying record whose id, trimmed, is not nine characters long.
struct RossShortId {
    QString personId; // as the qualification row holds it
    QString lastName;
    QString firstName;
};
QList<RossShortId> gRoss_ShortIds(platform::engine::Database& db, const QStringList& personIds,
                                  const RossLevels& levels, const QDateTime& now);
// The listing's text, lines ended by CR LF.
QString gsRoss_ShortIdListing(const QList<RossShortId>& persons);
// What the user is told before the listing is shown.
QString gsRoss_ShortIdMessage(qsizetype count);
// The listing beside the XML file: same folder and base name, the extension "xml" (any case) as "TXT".
QString gsRoss_ListingPath(const QString& xmlPath);

// ---- the document ----

// The person id as ROSS receives it: each digit replaced by its letter of `letters` (ten distinct
// letters, the one at index d for the digit d); any other character left out.
QString gsRoss_EncodePersonId(const QString& personId, const QString& letters);
// The shipped digit-to-letter table, and the key of its setting in tbl_zefra_parameters.
QString gsRoss_DefaultLetters();
inline const QString kRossLettersKey = QStringLiteral("ross_person_id_letters");
// Ten different letters A to Z.
bool gbRoss_LettersValid(const QString& letters);
// The table the installation set (tbl_zefra_parameters), else the shipped one. An installation's
// table that is not ten different letters raises an error: ids must never go out half encoded.
QString gsRoss_PersonIdLetters(platform::engine::Database& db);

struct RossExportOptions {
    QString dispatchOrg;
    QString providingOrg;
    bool partial = false; // Update: every person carries PARTIAL_EXPORT
    RossLevels levels{};
    int interfaceVersion = 0;
    QString letters;
};

// A value as an XML element may carry it: control characters (other than tab) and unpaired
// surrogates dropped, a line break becomes a blank.
QString gsRoss_XmlValue(const QString& text);

// What a document holds: the persons written (its rows) and their certifications.
struct RossWritten {
    qint64 rows = 0;
    qint64 certifications = 0;
};

// Streams the document of the given persons (those of them with qualifying records, in the order of
// their ids) into `out` in windows-1252: CR LF line ends, the encoding declared, characters the code
// page lacks as numeric character references. The persons, their certifications and their phone
// numbers are read with one query each.
RossWritten gRoss_WriteDocument(platform::engine::Database& db, const QStringList& personIds,
                                const RossExportOptions& options, const QDateTime& now, QIODevice& out);
// The document into the file `path`, which is replaced whole or not at all; without any person it
// is the head and the ROWSET alone.
RossWritten gRoss_WriteDocumentFile(const QString& path, platform::engine::Database& db, const QStringList& personIds,
                                    const RossExportOptions& options, const QDateTime& now);

// The text in the single-byte code page windows-1252. Characters it lacks become numeric character
// references in XML (`xml` true) or "?" in plain text.
QByteArray gRoss_EncodeCp1252(const QString& text, bool xml);

// ---- the file name ----

// "zefra_" + dispatch + "_" + mm-dd-yyyy + "_" + providing + ".xml".
QString gsRoss_DefaultFileName(const QString& dispatchOrg, const QString& providingOrg, const QDate& today);

struct RossPathCheck {
    bool accepted = false;
    QString path;    // accepted: the path to write
    QString message; // refused: the reason (the dialog then opens again)
    QString notice;  // accepted after ".XML" was appended: the message that says so
};
RossPathCheck gRoss_CheckPath(const QString& chosen);

// Replaces `path` whole with the bytes, or leaves it as it was and raises the error.
void gRoss_WriteFile(const QString& path, const QByteArray& bytes);

} // namespace zefra::exchange
