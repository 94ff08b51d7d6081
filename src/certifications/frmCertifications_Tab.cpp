// What every tab of the certifications workspace does alike: loading the person's rows, the kept key
// values, the column check's frame, Enter in a code column, the comment editor, the position
// descriptions; and the look-up lists the tabs share.
#include "certifications/frmCertifications_Tab.h"

#include "certifications/QualRules.h"
#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/SqlFragment.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

// Trimming and upper case make the lookup ignore stray blanks and letter case: " ab1 " with "h"
// gives "AB1|H". The bar keeps the two parts apart, so "AB" with "1" and "A" with "B1" do not fall
// together.
QString jobKey(const QString& code, const QString& risk) { return code.trimmed().toUpper() + QLatin1Char('|') + risk.trimmed().toUpper(); }

} // namespace

// ---- the shared look-up lists ----

bool CertificationLists::qualExists(const QString& code) const { return gbPickList_Contains(mJobs, QStringLiteral("job_code"), code); }

bool CertificationLists::positionExists(const QString& code, const QString& risk) const
{
    return gbPickList_ContainsPair(mJobs, QStringLiteral("job_code"), code, QStringLiteral("job_risk_type"), risk);
}

// Walks the rows of a clone rather than the list's own recordset. The comparison respects letter
// case and blanks, so "ABC" matches neither "abc" nor "ABC ". A list that is not loaded or has no
// rows holds no name.
bool CertificationLists::listedExactly(ui::DataControl* list, const QString& field, const QString& name)
{
    if (!list->hasRecordset())
        return false;
    eng::ReadRecordset rs = list->cloneRecordset();
    if (rs.recordCount() == 0)
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.value(field).toString() == name)
            return true;
    }
    return false;
}

// The first call reads the whole positions list into a hash, and later calls answer from it, which
// matters because the grid asks for a title for each Description cell it fetches. An unknown
// position gives an empty string.
QString CertificationLists::jobTitle(const QString& code, const QString& risk)
{
    if (!mbTitlesRead) {
        mTitles.clear();
        if (mJobs->hasRecordset()) {
            eng::ReadRecordset rs = mJobs->cloneRecordset();
            if (rs.recordCount() > 0) {
                // When two rows share a key, insert() replaces the earlier title, so the last one
                // read wins.
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    mTitles.insert(jobKey(rs.value(QStringLiteral("job_code")).toString(), rs.value(QStringLiteral("job_risk_type")).toString()),
                                   rs.value(QStringLiteral("job_title")).toString());
            }
        }
        // Set even when the list had no recordset or no rows, so the empty answer stands until
        // forgetTitles() is called. Code that reloads the positions must call it.
        mbTitlesRead = true;
    }
    return mTitles.value(jobKey(code, risk));
}

// An empty optional means no such position or no list; a Null inside it means the position was
// found without a period. Callers rely on that difference. Code and risk are searched as given,
// without the trimming and upper case of jobKey().
std::optional<QVariant> CertificationLists::jobCertPeriod(const QString& code, const QString& risk) const
{
    if (!mJobs->hasRecordset())
        return std::nullopt;
    eng::ReadRecordset rs = mJobs->cloneRecordset();
    if (!rs.findFirst(eng::Criteria::equal(QStringLiteral("job_code"), code) && eng::Criteria::equal(QStringLiteral("job_risk_type"), risk)))
        return std::nullopt;
    return rs.value(QStringLiteral("job_cert_period"));
}

// ---- a tab ----

CertificationsTab::CertificationsTab(CertificationsWorkspace& workspace, CertificationsTabIndex index, QString caption, QString table,
                                     QString personColumn, QList<KeyColumn> keys)
    : mWorkspace(workspace), mIndex(index), mCaption(std::move(caption)), mTable(std::move(table)), mPersonColumn(std::move(personColumn)),
      mKeys(std::move(keys))
{
}

CertificationsTab::~CertificationsTab() = default;

// Valid only after makePair(), which sets the pair; the same holds for data() and for the methods
// that go through either.
ui::RecordGrid* CertificationsTab::grid() const { return mPair->grdt; }

ui::DataControl* CertificationsTab::data() const { return mPair->dat; }

QWidget* CertificationsTab::window() const { return mWorkspace.windowWidget(); }

void CertificationsTab::error(const QString& procedure, int number) const
{
    gError_Handler(number, gsCertifications_Caption + QLatin1Char('.') + procedure);
}

// To be called once the tab's controls exist and before anything that uses grid(), data() or the
// sort. It registers the two controls with the workspace and builds the sort on them.
GridPair& CertificationsTab::makePair(ui::DataControl* dat, ui::RecordGrid* grid, const QString& auditPrefix, int firstCol)
{
    mPair = &mWorkspace.addPair(dat, grid);
    mPair->msAuditPrefix = auditPrefix;
    mPair->miFirstEditableCol = firstCol;
    mSort = new ui::ColumnSort(grid, dat, mWorkspace.sortMenu());
    mSort->onError = [this, dat](const eng::RaisedError& e) { mWorkspace.reportError(dat, e); };
    grid->setCaption(mCaption);
    // A row and the person's quals-updated stamp are one unit, written or deleted.
    dat->setWriteInTransaction(true);
    connect(dat, &ui::DataControl::writeCommitted, this, [this] { mWorkspace.showQualsUpdated(); });
    return *mPair;
}

// Loads the person's rows or empties the tab. With vbProcessError a failure is reported here and
// the caller goes on; without it the failure is thrown on for the caller to handle.
void CertificationsTab::obtain(bool vbProcessError, bool vbClear)
{
    // Indexed by the tab's number, so the order must follow CertificationsTabIndex. For the
    // Qualifications tab, index 0, a failure is reported as mObtain_Persons_Quals_Error.
    static const char* const procedures[kTabCount] = {"mObtain_Persons_Quals", "mObtain_Persons_Training", "mObtain_Persons_experience",
                                                      "mObtain_Persons_targets", "mObtain_Persons_taskbooks"};
    ui::DataControl* dat = data();
    try {
        // The sort's base query is emptied along with the record source, so neither keeps the
        // select of the person shown before.
        if (vbClear) {
            mSort->setBaseQuery({});
            dat->setRecordSource({});
            dat->refresh();
            return;
        }
        // Table and column names cannot be bound as parameters, so they are quoted into the text,
        // while the person's id is bound to the question mark.
        mSort->setBaseQuery(eng::SqlFragment(QStringLiteral(" SELECT * FROM ") + eng::quoteIdentifier(mTable) + QStringLiteral(" WHERE ") +
                                                 eng::quoteIdentifier(mPersonColumn) + QStringLiteral(" = ? "),
                                             {mWorkspace.personId()}));
        // The source is taken from the sort and not from the base query, so the order chosen for
        // the tab survives a reload.
        dat->setRecordSource(mSort->recordSource());
        dat->refresh();
    } catch (const eng::RaisedError& e) {
        if (!vbProcessError)
            throw;
        error(QLatin1String(procedures[mIndex]) + QStringLiteral("_Error"), e.number());
    }
}

// A row already stored keeps the id it has; only an added one is given the id, and only on a tab
// with a person column.
void CertificationsTab::newRowKeys(bool adding)
{
    if (adding && !mPersonColumn.isEmpty())
        gRecord_SetField(data(), grid(), mPersonColumn, mWorkspace.personId());
}

// First decides whether the question needs asking at all, then counts the person's stored rows
// that carry the key now in the cells.
bool CertificationsTab::mbKeyFree()
{
    ui::RecordGrid* g = grid();
    bool count = g->rowEdit()->isAdding();
    if (!count) {
        for (const auto& [col, field] : mKeys) {
            const QString kept = mWorkspace.keptKey(col);
            // Kept values were trimmed when stored, so the cell is trimmed as well: a kept "A"
            // against "A " is no change. An empty kept value gives nothing to compare and is
            // passed over.
            if (!kept.isEmpty() && g->column(col)->text().trimmed() != kept) {
                count = true;
                break;
            }
        }
    }
    // An edit that left the key alone must stop here, because the count would find the row's own
    // stored copy and refuse it. Once the key has changed, the stored copy still has the old one,
    // so a match is another row.
    if (!count)
        return true;
    // Another row of the person with the same key: refused before the engine sees it.
    try {
        eng::SqlFragment sql(QStringLiteral("SELECT count(*) FROM ") + eng::quoteIdentifier(mTable) + QStringLiteral(" WHERE ") +
                             eng::quoteIdentifier(mPersonColumn) + QStringLiteral(" = ?"),
                             {mWorkspace.personId()});
        for (const auto& [col, field] : mKeys) {
            // A date key compares as a date: the cell shows mm/dd/yyyy, the table holds ISO text.
            const QString text = g->column(col)->text();
            // An edit mask marks a column that may hold a date. Text there that does not parse
            // falls through to the plain text comparison.
            const std::optional<QDate> day = g->column(col)->editMask().isEmpty() ? std::nullopt : rt::parseDate(text.trimmed());
            if (day) {
                sql.append(QStringLiteral(" AND date(") + eng::quoteIdentifier(field) + QStringLiteral(") = date("));
                sql.bind(*day);
                sql.append(QStringLiteral(")"));
            } else {
                sql.append(QStringLiteral(" AND ") + eng::quoteIdentifier(field) + QStringLiteral(" = "));
                sql.bind(text);
            }
        }
        if (gdbApplication.lookup(sql).toInt() != 0) {
            ui::msgBox(QStringLiteral("Record already in database."), ui::OKOnly, QStringLiteral("Zefra"));
            return false;
        }
    } catch (const eng::RaisedError& e) {
        // A failed query counts as a refusal, so the row is not saved with its key unchecked.
        error(QStringLiteral("mbUpdate_CurrentTab"), e.number());
        return false;
    }
    return true;
}

void CertificationsTab::lookupsRefreshed() { grid()->refetch(); }

// Only the first value is kept. If a cell goes from "A" to "B" and is edited again, "A" stays, so
// mbKeyFree() compares with what the row held at the start.
void CertificationsTab::keepKey(int col)
{
    for (const KeyColumn& key : std::as_const(mKeys)) {
        if (key.col == col && mWorkspace.keptKey(col).isEmpty())
            mWorkspace.keepKey(col, grid()->column(col)->text().trimmed());
    }
}

ui::Answer CertificationsTab::columnCheck(int col, const QHash<QString, int>& selectors)
{
    // The pass is used up by this call whether or not the column has a check, and the failed flag
    // stays as it was.
    if (mWorkspace.takeColumnCheckPass())
        return ui::Answer::GoOn;
    mWorkspace.setColumnCheckFailed(false);
    // The selector keys must be in lower case to match. A column that is not in the map, such as
    // one without a field, gets -1 and may be left freely.
    const int sel = selectors.value(grid()->column(col)->dataField().toLower(), -1);
    if (sel < 0)
        return ui::Answer::GoOn;
    const bool failed = !isValid(sel);
    // Set after the check because isValid() clears the flag on its way in and may return false
    // without setting it, as after an engine failure.
    mWorkspace.setColumnCheckFailed(failed);
    return failed ? ui::Answer::Cancel : ui::Answer::GoOn;
}

void CertificationsTab::enterInCode(int keyCode, const QList<int>& codeCols, ui::DropDownGrid* list, const std::function<void()>& picked,
                                    const std::function<void()>& typed)
{
    if (mWorkspace.readOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter) || !codeCols.contains(grid()->col()))
        return;
    // With the list open its current row is taken; with it closed the code typed in the cell is
    // looked up.
    if (list->isOpen())
        picked();
    else
        typed();
}

// With no pending change, the kept key values are dropped, or the next row edited would be
// compared with this row's key. With changes pending, the description is brought in line with the
// code and risk now typed.
void CertificationsTab::rowColChange()
{
    if (!data()->rowEdit()->holdsPending())
        mWorkspace.forgetKeptKeys();
    else
        describe();
}

void CertificationsTab::editComments(int col, int commentsCol)
{
    if (col != commentsCol)
        return;
    mWorkspace.editCellText(*mPair, col, grid()->column(col));
}

bool CertificationsTab::check(const char* procedure, const std::function<QualVerdict()>& rowCheck)
{
    mWorkspace.setColumnCheckFailed(false);
    QualVerdict v;
    try {
        v = rowCheck();
    } catch (const eng::RaisedError& e) {
        error(QLatin1String(procedure) + QStringLiteral("_Error"), e.number());
        return false;
    }
    // The refusal is shown outside the try block, so only failures of the row check itself are
    // reported under the procedure's name.
    if (!v.ok)
        return mWorkspace.refuse(*mPair, v.column, v.message, v.title);
    return true;
}

bool CertificationsTab::mouseCell(int button, int x, int y, int& col, bool& current)
{
    if (button != 2)
        return false;
    mWorkspace.passNextColumnCheck(true);
    ui::RecordGrid* g = grid();
    const QModelIndex at = g->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    // On this return col and current are left untouched, so the caller must not read them after
    // false.
    if (!at.isValid() || at.row() != g->row())
        return false;
    col = at.column();
    current = col == g->col();
    return true;
}

ui::DropDownGrid* CertificationsTab::descriptionList() const { return mWorkspace.lists().jobsList(); }

void CertificationsTab::refreshDescription()
{
    ui::DropDownGrid* list = descriptionList();
    if (list && list->isOpen())
        describeFromPick(list->currentRow());
    else
        describe();
}

// Takes risk and title from the picked row and leaves the code cell alone. An invalid row, or a
// tab without position columns, changes nothing.
void CertificationsTab::describeFromPick(const ui::ListRow& job)
{
    try {
        if (!job.isValid())
            return;
        const PositionColumns p = positionColumns();
        if (p.code < 0)
            return;
        ui::RecordGrid* g = grid();
        const QString pickedRisk = job.value(QStringLiteral("job_risk_type")).toString();
        const QString pickedTitle = job.value(QStringLiteral("job_title")).toString();
        // Written only when different, so picking the same position again puts nothing into the
        // row's edit.
        if (g->column(p.risk)->text() != pickedRisk)
            g->rowEdit()->setCellText(p.risk, pickedRisk);
        if (g->column(p.description)->text() != pickedTitle)
            g->rowEdit()->setCellText(p.description, pickedTitle);
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("m_grdt_DescriptionAndCode_FmtFromJobSkills_Error"), e.number());
    }
}

// Looks the title up from the typed code and risk. If either is blank or the position is unknown,
// the title is empty and clears the old description, so it cannot stay beside a code it does not
// belong to.
void CertificationsTab::describe()
{
    try {
        const PositionColumns p = positionColumns();
        if (p.code < 0)
            return;
        ui::RecordGrid* g = grid();
        const QString code = g->column(p.code)->text();
        const QString risk = g->column(p.risk)->text();
        const QString title = code.isEmpty() || risk.isEmpty() ? QString() : mWorkspace.lists().jobTitle(code, risk);
        if (g->column(p.description)->text() != title)
            g->rowEdit()->setCellText(p.description, title);
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills_Error"), e.number());
    }
}

void CertificationsTab::fetchPositionTitle(const char* source, int codeCol, int riskCol)
{
    // Read once, when the fetch is set up, through the tab's override; the handler then passes
    // over the other columns.
    const int description = positionColumns().description;
    grid()->fetches().setUnboundColumnFetch([this, source, codeCol, riskCol, description](int, const eng::Bookmark& bm, int col, QVariant& value) {
        if (col != description)
            return;
        // Code and risk come from the bookmarked row, since the grid asks about rows other than
        // the current one. If either is blank the cell gets a Null value and no lookup is made.
        const QString code = grid()->column(codeCol)->cellText(bm);
        const QString risk = grid()->column(riskCol)->cellText(bm);
        value = code.isEmpty() || risk.isEmpty() ? QVariant() : QVariant(mWorkspace.lists().jobTitle(code, risk));
    }, gGridFetch_Failure(gsCertifications_Caption + QLatin1Char('.') + QLatin1String(source)));
}

} // namespace zefra
