/*
 * Builds a dialog of labels placed by coordinates, then fills it once, at the end of construction,
 * from the global paths and the reports database. A path can be longer than its line, so path
 * labels wrap and measure themselves, and a last pass moves the widgets under them down and
 * enlarges the window. That pass measures real text, so the texts must be set before it runs. The
 * system information button looks a program up in the registry and starts it.
 */
#include "shell/frmAbout.h"

#include "foundation/AppDatabase.h"
#include "foundation/AppVersion.h"
#include "foundation/CRegistry.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Prompts.h"
#include "shell/Logo.h"

#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

// A text value of the registry; false when the key or value is missing or not text.
bool GetKeyValue(HKey KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    QVariant value;
    std::int32_t type = 0;
    // Cleared first, so the caller holds no old text when the lookup fails.
    KeyVal.clear();
    // REG_SZ alone is accepted: a REG_EXPAND_SZ value fails too, since its text could still hold
    // unexpanded variables.
    if (CRegistry().QueryValueEx(KeyRoot, KeyName, SubKeyRef, value, &type, false) != 0 || type != REG_SZ)
        return false;
    KeyVal = value.toString();
    return true;
}

// Joins the first two columns of the first row: 5 and 2 give "Version: 5 2". An empty table leaves
// the bare prefix. Columns are taken by position, so their order in the table matters. The table
// name goes into the SQL as plain text, so pass fixed names, as mLoad does.
QString msVersionLine(eng::Database& db, const QString& table)
{
    eng::Recordset rs = db.openRecordset(eng::SqlFragment(QStringLiteral("Select * from ") + table), eng::dbOpenForwardOnly);
    QString line = QStringLiteral("Version: ");
    if (!rs.eof())
        line += rt::format(rs.value(0)) + u' ' + (rs.fieldCount() > 1 ? rt::format(rs.value(1)) : QString());
    rs.close();
    return line;
}

// A database path stands whole: it wraps after a folder where it can, anywhere where it must, and
// the label is as tall as its lines.
class PathLabel : public QLabel {
public:
    explicit PathLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        // Tells the layout check that the text breaks anywhere, so only its height counts.
        setProperty("wrapsAnywhere", true);
    }
    // The height the text needs at the label's width.
    int linesHeight() const { return lay(nullptr, contentsRect().width()); }
    bool hasHeightForWidth() const override { return true; }
    // Takes the margins off before wrapping and adds them back, so the answer is for the whole
    // label, while linesHeight gives the text alone.
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        return lay(nullptr, width - m.left() - m.right()) + m.top() + m.bottom();
    }

protected:
    // Draws through the same lay call that measures, so the lines on the screen match the height
    // that mFitPaths made room for.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        lay(&painter, contentsRect().width());
    }

private:
    // Wraps the text at the given width, stacks the lines from 0 down and returns their total
    // height rounded up: three lines of 15.5 give 46.5, so 47. With a null painter it measures and
    // draws nothing.
    int lay(QPainter* painter, int width) const
    {
        QTextLayout layout(text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        // The lines must be closed before the layout may be drawn.
        layout.endLayout();
        if (painter)
            layout.draw(painter, contentsRect().topLeft());
        return qCeil(y);
    }
};

} // namespace

frmAbout::frmAbout(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Zefra  About"));
    setNoControlBox(false);
    setClientTwips(9660, 5385);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    // Tops are in twips. mLoad finds the labels by these names and uses the result without a null
    // test, so a name changed here must change there too. It replaces the captions, except that of
    // lblZefra_MDB.
    const struct {
        const char* name;
        const char* caption;
        int top;
    } labels[] = {
        {"lblTitle(0)", "Application Title", 240},  {"lblVersion(0)", "Version", 600},
        {"lblDescription", "App Description", 900}, {"lblZefra_MDB", "Zefra Database", 1440},
        {"lbldata", "Label1", 1740},                {"lblVersionNew(0)", "lblVersionNew", 2040},
        {"lblWorkGroup", "Label3", 2340},           {"lblTitle(1)", "Reports", 2880},
        {"lblReports", "Label2", 3180},             {"lblVersionNew(1)", "lblVersionNew", 3480},
        {"lblTotRecords(2)", "Total Records", 3960},
    };
    for (const auto& l : labels) {
        // These three hold paths and must be PathLabels, because mFitPaths knows a line that may
        // grow by its type.
        const bool path = qstrcmp(l.name, "lbldata") == 0 || qstrcmp(l.name, "lblWorkGroup") == 0 ||
                          qstrcmp(l.name, "lblReports") == 0;
        auto* label = path ? new PathLabel(QLatin1String(l.caption), this) : new QLabel(QLatin1String(l.caption), this);
        label->setObjectName(QLatin1String(l.name));
        // The title leaves the top right corner to the release label.
        placeTwips(label, 4800, l.top, qstrcmp(l.name, "lblTitle(0)") == 0 ? 2880 : 4700, 285);
    }
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgLogo"));
    placeTwips(picture, 240, 240, 4320, 4320);
    picture->setPixmap(gLogoPicture(picture->size()));
    auto* release = new QLabel(QStringLiteral("Label4"), this);
    release->setObjectName(QStringLiteral("lblReleasedate"));
    placeTwips(release, 7800, 60, 1700, 285);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    placeTwips(cmdSysInfo, 7800, 4860, 1500, 345);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeTwips(cmdOK, 6000, 4860, 1500, 345);
    connect(cmdOK, &QPushButton::clicked, this, &ShellDialog::unload);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    // Last, because it looks up the labels made above and moves what has been placed.
    mLoad();
}

QLabel* frmAbout::label(const QString& name) const { return findChild<QLabel*>(name); }

void frmAbout::mLoad()
{
    QString reportsVersion = QStringLiteral("Version: ");
    QString applicationVersion = QStringLiteral("Version: ");
    QString persons; // a count that could not be read is not shown
    // The application's version and persons through the reports database's links, as the reports see
    // them: this account's copy, the one the reports read.
    try {
        eng::Workspace ws = gOwnerWorkspace();
        // What was read before a failure stays: if the second table cannot be read, the reports
        // version is still shown, the application version keeps its bare prefix and the count
        // stays empty.
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        reportsVersion = msVersionLine(reports, QStringLiteral("tbl_zefra_version_rpts"));
        applicationVersion = msVersionLine(reports, QStringLiteral("tbl_zefra_version_info"));
        persons = reports.lookup(eng::SqlFragment("Select count(p_person_id) from tbl_zefra_persons")).toString();
        ws.close();
    } catch (const eng::RaisedError&) {
        // An unreadable reports database leaves its lines without values.
    }
    gCenterForm(this);
    // Appends to the title set in the constructor, so a second run would append the name again.
    setWindowTitle(windowTitle() + u' ' + ui::applicationTitle());
    label(QStringLiteral("lblTitle(0)"))->setText(ui::applicationTitle());
    label(QStringLiteral("lblVersion(0)"))->setText(gsApp_Version);
    label(QStringLiteral("lblDescription"))->setText(appDescription());
    mShowPath(label(QStringLiteral("lbldata")), QStringLiteral("Data: ") + gsApplicationMdb);
    label(QStringLiteral("lblVersionNew(0)"))->setText(applicationVersion);
    mShowPath(label(QStringLiteral("lblWorkGroup")), QStringLiteral("Workgroup: ") + gsWorkGroupMdw);
    label(QStringLiteral("lblReleasedate"))->setText(QStringLiteral("February 2005"));
    label(QStringLiteral("lblTitle(1)"))->setText(QStringLiteral("Zefra Reports Database"));
    mShowPath(label(QStringLiteral("lblReports")), QStringLiteral("Reports: ") + gsReportsMdb_Working);
    if (!gsReportsMdb_Working.isEmpty())
        label(QStringLiteral("lblReports"))->setToolTip(QStringLiteral("Reports: %1 (this account's copy of %2)").arg(gsReportsMdb_Working, gsReportsMdb));
    label(QStringLiteral("lblVersionNew(1)"))->setText(reportsVersion);
    label(QStringLiteral("lblTotRecords(2)"))->setText(QStringLiteral("Total Persons in Database = ") + persons);
    mFitPaths();
}

void frmAbout::mShowPath(QLabel* line, const QString& text)
{
    line->setText(text);
    line->setToolTip(text);
}

// A path taller than its line pushes what stands under it down, and the box grows by as much.
void frmAbout::mFitPaths()
{
    // The height gained so far by the paths above the current widget.
    int grown = 0;
    QList<QWidget*> column;
    // Picks the right-hand column by position. The bound on y leaves out the release label and the
    // title beside it, and the two buttons belong to the column, so they move down as well.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->x() >= platform::twipsToPixels(4800) && w->y() > platform::twipsToPixels(300))
            column << w;
    // Top to bottom, so each widget moves by the growth of the lines above it. If lbldata needs 15
    // pixels more and lblWorkGroup 30, lblWorkGroup moves by 15 and what stands under it by 45.
    std::sort(column.begin(), column.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (QWidget* w : column) {
        w->move(w->x(), w->y() + grown);
        if (auto* path = dynamic_cast<PathLabel*>(w)) {
            // Zero or negative when the text fits; the label then keeps its height, so a line
            // never shrinks.
            const int extra = path->linesHeight() - path->contentsRect().height();
            if (extra > 0) {
                path->resize(path->width(), path->height() + extra);
                grown += extra;
            }
        }
    }
    if (grown > 0) {
        // The window was centred at its old height in mLoad, so it is centred again after growing.
        setClientSize(width(), height() + grown);
        gCenterForm(this);
    }
}

// Tries two registry values in turn: the first names the program itself, the second just its
// folder. A value that is missing or a program that does not start leads on to the next attempt,
// and the message comes when both have failed.
void frmAbout::StartSysInfo()
{
    QString program;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                    program) &&
        QProcess::startDetached(program, {}))
        return;
    QString folder;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                    QStringLiteral("MSINFO"), folder)) {
        // The file name is added here and looked up without regard to case, as the folder may hold
        // it in another spelling.
        const QString file = gsFile_FindNoCase(folder + QStringLiteral("/MSINFO32.EXE"));
        if (!file.isEmpty() && QProcess::startDetached(file, {}))
            return;
    }
    ui::msgBox(QStringLiteral("System Information Is Unavailable At This Time"), ui::OKOnly);
}

} // namespace zefra
