/*
 * Checks the helpers shared by the forms: searching a combo box, testing for a folder, closing the
 * registered forms, selecting text, centring a window and moving the record toolbar. The tests use
 * real widgets and folders and look at the state left behind. The form registry is shared by the
 * whole process, so the test that registers forms also expects it to be empty at the end.
 */
#include "foundation/FormHelpers.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyedToolbar.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zefra;

namespace {

// The combo box has no parent, so the caller owns it.
QComboBox* users()
{
    auto* combo = new QComboBox;
    // Texts and numbers overlap on purpose: ABC and abcdef share a beginning, and the numbers lie
    // on the edges of the ranges that ItemDataLeft searches.
    const struct {
        const char* text;
        qlonglong data;
    } items[] = {{"admin", 5}, {"ABC", 120000000}, {"abcdef", 129999999}, {"bob", 12000000}, {"Carol", 130000000}};
    for (const auto& i : items)
        combo->addItem(QString::fromUtf8(i.text), i.data);
    return combo;
}

TEST(FormHelpersTest, ComboFindItemModes)
{
    std::unique_ptr<QComboBox> combo(users());
    const struct {
        QVariant search;
        bool emptyAllowed;
        int start;
        // The mode names are matched exactly, case included. ItemDataLeft takes the digits as the
        // front of a nine-digit number: "12" means 120000000 to 129999999 and finds index 1, while
        // "012" means 012000000 onwards and finds the eight-digit 12000000 at index 3.
        const char* mode;
        // Index of the first match at or after start, or -1 for none.
        int expected;
    } cases[] = {
        {QStringLiteral("abc"), false, 0, "Whole", 1},
        {QStringLiteral("ab"), false, 0, "Whole", -1},
        {QStringLiteral("ab"), false, 0, "Left", 1},  // finds ABC
        {QStringLiteral("ab"), false, 2, "Left", 2},  // from the start index on
        {QStringLiteral("ab"), false, 5, "Left", -1}, // past the last entry
        {QStringLiteral("ROL"), false, 0, "InStr", 4},
        {QStringLiteral("5"), false, 0, "ItemData", 0},
        {QStringLiteral("5abc"), false, 0, "ItemData", 0}, // the leading number
        {QStringLiteral("x"), false, 0, "ItemData", -1},   // 0: no item data of 0
        {QStringLiteral("12"), false, 0, "ItemDataLeft", 1},  // 120 000 000 up to 129 999 999
        {QStringLiteral("012"), false, 0, "ItemDataLeft", 3}, // 12 000 000 up to 12 999 999
        {QStringLiteral("13"), false, 0, "ItemDataLeft", 4},
        {QStringLiteral("admin"), false, 0, "whole", -1}, // an unknown mode finds nothing
        {QString(), false, 0, "Whole", -1},
        {QString(), true, 0, "Left", 0}, // empty allowed: every entry begins with it
    };
    for (const auto& c : cases)
        EXPECT_EQ(giComboBox_FindItem(combo.get(), c.search, c.emptyAllowed, c.start, QString::fromUtf8(c.mode)), c.expected)
            << c.search.toString().toStdString() << " " << c.mode << " from " << c.start;

    // A missing search text takes the combo box's own text.
    combo->setEditable(true);
    // Sets only the text and selects no entry, so index 3 can come only from a search, and one
    // that ignores case.
    combo->setEditText(QStringLiteral("BOB"));
    EXPECT_EQ(giComboBox_FindItem(combo.get()), 3);
    QComboBox empty;
    // With no entries the result is -1, even where an empty search text is allowed.
    EXPECT_EQ(giComboBox_FindItem(&empty, QStringLiteral("a"), true, 0, QStringLiteral("Left")), -1);
}

TEST(FormHelpersTest, FolderExistsAlsoWhenEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkdir(empty));
    QFile file(dir.filePath(QStringLiteral("file.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(gbFolderExists(dir.path()));
    // A trailing separator must not change the answer.
    EXPECT_TRUE(gbFolderExists(dir.path() + u'/'));
    EXPECT_TRUE(gbFolderExists(empty)); // the original said false here
    EXPECT_TRUE(gbFolderExists(empty + u'/'));
    // The path exists but is a file, which does not count as a folder.
    EXPECT_FALSE(gbFolderExists(file.fileName()));
    EXPECT_FALSE(gbFolderExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(gbFolderExists(QString()));
    // An invalid QVariant is taken like an empty path.
    EXPECT_FALSE(gbFolderExists(QVariant()));
    EXPECT_TRUE(gbFolderExists(QStringLiteral("/")));
}

TEST(FormHelpersTest, UnloadAllFormsClosesTheLastLoadedFirst)
{
    QStringList closed;
    // Both windows live on the stack, so closing them must not delete them.
    QWidget a, b;
    a.setObjectName(QStringLiteral("frmZefra_Main"));
    b.setObjectName(QStringLiteral("frmPreferences"));
    // The order of registration is what counts as the order of loading: frmZefra_Main first,
    // frmPreferences last.
    for (QWidget* w : {&a, &b}) {
        platform::ui::registerForm(w);
        w->show();
    }
    class Spy : public QObject {
    public:
        QStringList* log;
        // Only records the name; returning false lets the close event go on to the window.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Close)
                *log << o->objectName();
            return false;
        }
    } spy;
    // Set before the filters are installed, because the filter writes through this pointer.
    spy.log = &closed;
    a.installEventFilter(&spy);
    b.installEventFilter(&spy);
    gUnloadAllForms();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("frmPreferences"), QStringLiteral("frmZefra_Main")}));
    // Closing also takes a form off the registry, though the widget itself still exists here.
    EXPECT_EQ(platform::ui::formCount(), 0);
}

TEST(FormHelpersTest, SelectAllAndCentre)
{
    QLineEdit edit(QStringLiteral("hello"));
    gSelectAllText(&edit);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("hello"));
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("abc"));
    gSelectAllText(&combo);
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("abc"));

    QWidget window;
    window.resize(240, 219);
    gCenterForm(&window);
    const QRect screen = window.screen()->geometry();
    // QRect::center() rounds to whole pixels, so an odd size such as 219 may end up one pixel off.
    EXPECT_NEAR(window.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(window.frameGeometry().center().y(), screen.center().y(), 1);
    EXPECT_EQ(window.size(), QSize(240, 219));
}

} // namespace

// A double-click on the record toolbar docks it at the top and moves the frames below it; a second
// one gives back the first layout.
TEST(FormHelpersTest, ToolbarPositionToggleMovesTheFramesAndComesBack)
{
    QWidget window;
    window.resize(800, 600);
    auto* toolbar = new platform::ui::KeyedToolbar(&window);
    toolbar->addRecordButtons(platform::ui::RecordTooltips::C);
    auto* person = new QWidget(&window);
    auto* fitness = new QWidget(&window);
    auto* tabs = new QWidget(&window);
    toolbar->setGeometry(0, 500, 800, 40);
    // Person and fitness start at the same top, so they must still be level after the move.
    person->setGeometry(4, 24, 400, 70);
    fitness->setGeometry(420, 24, 300, 70);
    tabs->setGeometry(4, 150, 780, 320);
    // The toolbar only signals the double-click; the move happens in the connected helper.
    QObject::connect(toolbar, &platform::ui::KeyedToolbar::doubleClicked, &window,
                     [&] { gToolbar_TogglePosition(toolbar, person, fitness, tabs); });

    QTest::mouseDClick(toolbar, Qt::LeftButton, {}, QPoint(toolbar->width() - 5, toolbar->height() / 2));
    EXPECT_EQ(toolbar->y(), 0);
    // The frames move down by the toolbar's height of 40: 24 becomes 64, and the tabs go from 150
    // to 190.
    EXPECT_EQ(person->y(), 24 + 40);
    EXPECT_EQ(fitness->y(), person->y());
    EXPECT_EQ(tabs->y(), 150 + 40);

    QTest::mouseDClick(toolbar, Qt::LeftButton, {}, QPoint(toolbar->width() - 5, toolbar->height() / 2));
    // 500 is not the window's bottom edge, which would put the toolbar at 600 - 40 = 560. The
    // former position must come back, not one worked out from the window's height.
    EXPECT_EQ(toolbar->y(), 500);
    EXPECT_EQ(person->y(), 24);
    EXPECT_EQ(fitness->y(), 24);
    EXPECT_EQ(tabs->y(), 150);
}
