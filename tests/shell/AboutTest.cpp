#include "foundation/InstalledFixture.h"

#include "foundation/AppVersion.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/LayoutCheck.h"
#include "shell/Logo.h"
#include "shell/frmAbout.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace zefra;

class About : public InstalledFixture {};

// A reports database that cannot be read shows no person count (not "0"); the description is the
// program's own; a path too long for one line stands whole on as many lines as it needs, pushing
// the lines under it down and the box taller, and nothing overlaps.
TEST_F(About, UnreadableCountsStayEmptyAndLongPathsStandWhole)
{
    const QFont previous = QApplication::font();
    platform::ui::installClassicFonts();
    const QString longFolder = dir.filePath(QStringLiteral("a-very-long-folder-name-for-the-shared-databases/of-the-district/") +
                                            QStringLiteral("and-its-stations/kept-for-many-years-") + QString(120, u'x'));
    gsApplicationMdb = longFolder + QStringLiteral("/Zefra.mdb");
    gsReportsMdb_Working = dir.filePath(QStringLiteral("missing/Zefra_Rpts.mdb"));
    {
        frmAbout about;
        EXPECT_EQ(about.label(QStringLiteral("lblTotRecords(2)"))->text(), QStringLiteral("Total Persons in Database = "));
        EXPECT_EQ(about.label(QStringLiteral("lblDescription"))->text(), appDescription());
        EXPECT_FALSE(appDescription().isEmpty());

        QLabel* data = about.label(QStringLiteral("lbldata"));
        const QString whole = QStringLiteral("Data: ") + gsApplicationMdb;
        EXPECT_EQ(data->text(), whole);
        EXPECT_GE(data->height(), 3 * data->fontMetrics().height());
        // Each line of the column stands under the one before it, the buttons under them all, all inside the box.
        QList<QWidget*> column;
        for (const char* name : {"lblZefra_MDB", "lbldata", "lblVersionNew(0)", "lblWorkGroup", "lblTitle(1)", "lblReports",
                                 "lblVersionNew(1)", "lblTotRecords(2)"})
            column << about.label(QLatin1String(name));
        column << about.cmdOK;
        for (qsizetype i = 0; i < column.size(); ++i) {
            EXPECT_TRUE(about.rect().contains(column[i]->geometry())) << column[i]->objectName().toStdString();
            if (i > 0) {
                EXPECT_GE(column[i]->y(), column[i - 1]->geometry().bottom()) << column[i]->objectName().toStdString();
            }
        }
        EXPECT_GT(about.height(), platform::twipsToPixels(5385));
        EXPECT_EQ(platform::ui::layoutFaults(&about), QStringList());

        // Paths that fit keep the box at its size.
        gsApplicationMdb = QStringLiteral("/srv/Zefra.mdb");
        gsWorkGroupMdw = QStringLiteral("/srv/Zefra.mdw");
        gsReportsMdb_Working = QStringLiteral("/srv/Zefra_Rpts.mdb");
        frmAbout again;
        EXPECT_EQ(again.label(QStringLiteral("lblWorkGroup"))->text(), QStringLiteral("Workgroup: /srv/Zefra.mdw"));
        EXPECT_EQ(again.height(), platform::twipsToPixels(5385));
        EXPECT_EQ(again.label(QStringLiteral("lblReports"))->y(), platform::twipsToPixels(3180));
    }
    gsReportsMdb_Working.clear();
    QApplication::setFont(previous);
}

// The emblem is drawn (a badge with its ring and a flame, the name under it) on a clear ground, and
// the about box carries it over its left part.
TEST_F(About, TheEmblemIsDrawnAndTheAboutBoxShowsIt)
{
    const QImage logo = gLogoPicture(QSize(360, 260)).toImage();
    ASSERT_EQ(logo.size(), QSize(360, 260));
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0);
    int painted = 0;
    for (int y = 0; y < logo.height(); y += 4)
        for (int x = 0; x < logo.width(); x += 4)
            painted += logo.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    EXPECT_GT(painted, (logo.width() / 4) * (logo.height() / 4) / 5);
    const QColor centre = logo.pixelColor(180, 90); // inside the flame
    EXPECT_GT(centre.red(), centre.blue());

    gsReportsMdb_Working = dir.filePath(QStringLiteral("missing/Zefra_Rpts.mdb"));
    frmAbout about;
    auto* picture = about.findChild<QLabel*>(QStringLiteral("imgLogo"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_LE(picture->geometry().right(), about.label(QStringLiteral("lbldata"))->x());
}
