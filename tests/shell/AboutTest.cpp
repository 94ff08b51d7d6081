#include "foundation/InstalledFixture.h"

#include "foundation/AppVersion.h"
#include "platform/ui/Fonts.h"
#include "shell/Logo.h"
#include "shell/frmAbout.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

using namespace zefra;

class About : public InstalledFixture {};

// A reports database that cannot be read shows no person count (not "0"); the description is the
// program's own; a path too long for its line is cut in the middle with the whole path in the tip.
TEST_F(About, UnreadableCountsStayEmptyAndLongPathsAreCutInTheMiddle)
{
    const QFont previous = QApplication::font();
    platform::ui::installClassicFonts();
    const QString longFolder = dir.filePath(QStringLiteral("a-very-long-folder-name-for-the-shared-databases/of-the-district/") +
                                            QStringLiteral("and-its-stations/kept-for-many-years"));
    gsApplicationMdb = longFolder + QStringLiteral("/Zefra.mdb");
    gsReportsMdb = dir.filePath(QStringLiteral("missing/Zefra_Rpts.mdb"));
    {
        frmAbout about;
        EXPECT_EQ(about.label(QStringLiteral("lblTotRecords(2)"))->text(), QStringLiteral("Total Persons in Database = "));
        EXPECT_EQ(about.label(QStringLiteral("lblDescription"))->text(), appDescription());
        EXPECT_FALSE(appDescription().isEmpty());

        QLabel* data = about.label(QStringLiteral("lbldata"));
        const QString whole = QStringLiteral("Data: ") + gsApplicationMdb;
        EXPECT_EQ(data->toolTip(), whole);
        EXPECT_NE(data->text(), whole);
        EXPECT_TRUE(data->text().startsWith(QStringLiteral("Data: ")));
        EXPECT_TRUE(data->text().endsWith(QStringLiteral("Zefra.mdb")));
        EXPECT_TRUE(data->text().contains(QChar(0x2026))); // the ellipsis
        EXPECT_LE(data->fontMetrics().horizontalAdvance(data->text()), data->contentsRect().width());

        // A path that fits stands whole.
        gsWorkGroupMdw = QStringLiteral("/srv/Zefra.mdw");
        frmAbout again;
        EXPECT_EQ(again.label(QStringLiteral("lblWorkGroup"))->text(), QStringLiteral("Workgroup: /srv/Zefra.mdw"));
    }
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

    gsReportsMdb = dir.filePath(QStringLiteral("missing/Zefra_Rpts.mdb"));
    frmAbout about;
    auto* picture = about.findChild<QLabel*>(QStringLiteral("imgLogo"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_LE(picture->geometry().right(), about.label(QStringLiteral("lbldata"))->x());
}
