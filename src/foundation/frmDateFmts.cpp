/*
 * Displays one date in every format code of a fixed table, with a line at the bottom that explains
 * the value under the mouse. The table in values() drives everything: the constructor builds a
 * label and a read-only box for each entry, and firstActivation finds those boxes again by name
 * and fills them from psDateSerial, which must be set before then. mDescriptions ties widgets to
 * their explanations, and the event filter looks them up as the mouse moves. Typing is swallowed
 * before it reaches the boxes.
 */
#include "foundation/frmDateFmts.h"

#include "foundation/FormHelpers.h"
#include "platform/runtime/DateMath.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numeric.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace zefra {

namespace {

// Shared by the three entries c, ddddd and Short, which all explain the short date.
const QString kShortDesc =
    QStringLiteral("Date in 'Short' format as defined in the International Section of the Control Panel");

struct Value {
    const char* box;    // name after "txtDate_"
    const char* label;  // objectName of its code label
    const char* code;   // label caption
    const char* format; // format code
    // Shown in lblDesc while the mouse is over the value's box.
    QString description;
    // When true, the code label shows the description as well as the box.
    bool onLabel;
};

// In the order the window fills them.
const QList<Value>& values()
{
    // The first column is matched with its exact case against the layout table in the constructor
    // and becomes part of the box's object name. Caption and format are separate columns because
    // they can differ: the entry captioned "short" is formatted with "short date". The list is
    // built at the first call and kept, so the returned reference stays valid.
    static const QList<Value> list{
        {"c", "lblDate_c", "c", "c", kShortDesc, true},
        {"d", "Label5", "d", "d", QStringLiteral("Day of Month without leading zero"), false},
        {"dd", "Label4", "dd", "dd", QStringLiteral("Day of Month with leading zero"), false},
        {"ddd", "Label3", "ddd", "ddd", QStringLiteral("Day of week written as an abbreviation"), false},
        {"dddd", "Label2", " dddd", "dddd", QStringLiteral("Day Of Week written in full"), false},
        {"ddddd", "lblDate_ddddd", "ddddd", "ddddd", kShortDesc, true},
        {"dddddd", "lblDate_dddddd", "dddddd", "dddddd",
         QStringLiteral("Date in 'Long' format as defined in the International Section of the Control Panel"), true},
        {"w", "Label6", "   w", "w", QStringLiteral("Day Of Week"), false},
        {"ww", "lblDate_ww", "ww", "ww", QStringLiteral("Week of the Year"), true},
        {"m", "lblDate_m", "m", "m", QStringLiteral("Month of Year without leading zero"), true},
        {"mm", "lblDate_mm", "mm", "mm", QStringLiteral("Month of Year with leading zero"), true},
        {"mmm", "lblDate_mmm", "mmm", "mmm", QStringLiteral("Month of Year written as an abbreviation"), true},
        {"mmmm", "lblDate_mmmm", "mmmm", "mmmm", QStringLiteral("Month of Year written in full"), true},
        {"q", "lblDate_q", "q", "q", QStringLiteral("Quarter of the Year"), true},
        {"y", "lblDate_y", "y", "y", QStringLiteral("Julian Day of Year"), true},
        {"yy", "lblDate_yy", "yy", "yy", QStringLiteral("Year without Century"), true},
        {"yyyy", "lblDate_yyyy", "yyyy", "yyyy", QStringLiteral("Year with Century"), true},
        {"Short", "lblDate_Short", "short", "short date", kShortDesc, true},
        {"medium", "lblDate_medium", "medium", "medium date",
         QStringLiteral("Date in 'Medium' format as defined in the International Section of the Control Panel"), true},
        {"Long", "lblDate_Long", "Long", "long date",
         QStringLiteral("Date in 'Long' format as defined in the International Section of the Control Panel"), true},
        {"Serial", "lblDate_Serial", "Serial", "#,###,##0",
         QStringLiteral("Serial (internal) representation of the date: the number of days since December 30, 1899"),
         true},
    };
    return list;
}

// Left and top count from the parent's corner, so a group inside another is placed relative to
// that group and not to the window.
QGroupBox* group(QWidget* parent, const QString& title, int left, int top, int width, int height)
{
    auto* g = new QGroupBox(title, parent);
    ShellDialog::placeTwips(g, left, top, width, height);
    return g;
}

} // namespace

QString frmDateFmts::generalLine()
{
    return QStringLiteral("Move the cursor over any value for a description of it's contents");
}

frmDateFmts::frmDateFmts(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmDateFmts"));
    setWindowTitle(QStringLiteral("Date Formats"));
    setNoControlBox(false);
    setClientTwips(9480, 7110);
    setFont(formFont());
    // Fixed colours, so that the window stays grey with black text whatever the desktop theme is.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    grey.setColor(QPalette::WindowText, Qt::black);
    setPalette(grey);
    setAutoFillBackground(true);

    QGroupBox* composed = group(this, QStringLiteral("Composed Dates"), 555, 90, 8325, 1815);
    QGroupBox* shortRow = group(composed, QString(), 120, 240, 5400, 600);
    QGroupBox* longRow = group(composed, QString(), 120, 960, 8085, 720);
    QGroupBox* components = group(this, QStringLiteral("Month / Day / Year Components"), 555, 2070, 8325, 2835);
    // The three columns are each 2640 wide with a gap of 80: this one ends at 120 + 2640 = 2760
    // and the next starts at 2840.
    QGroupBox* monthCol = group(components, QString(), 120, 240, 2640, 2460);
    QGroupBox* dayCol = group(components, QString(), 2840, 240, 2640, 2460);
    QGroupBox* yearCol = group(components, QString(), 5560, 240, 2640, 2460);
    QGroupBox* special = group(this, QStringLiteral("Special Date Related Values"), 1830, 5070, 5535, 780);

    // Where one value goes: its group, the corner of its label inside that group, and the two
    // widths, all in twips.
    struct Spot {
        QWidget* parent;
        int left, top, labelWidth, boxWidth;
    };
    // Every box name in values() needs an entry here. A missing one would give an empty Spot with
    // no parent, leaving its label and box outside the window.
    const QHash<QString, Spot> spots{
        {"Short", {shortRow, 60, 180, 600, 1080}},   {"c", {shortRow, 1800, 180, 240, 1080}},
        {"ddddd", {shortRow, 3180, 180, 600, 1080}}, {"medium", {composed, 5640, 420, 720, 1080}},
        {"Long", {longRow, 60, 240, 480, 2955}},     {"dddddd", {longRow, 4140, 240, 720, 2955}},
        {"m", {monthCol, 120, 180, 720, 1080}},      {"mm", {monthCol, 120, 660, 720, 1080}},
        {"mmm", {monthCol, 120, 1140, 720, 1080}},   {"mmmm", {monthCol, 120, 1620, 720, 1080}},
        {"d", {dayCol, 120, 120, 720, 1080}},        {"dd", {dayCol, 120, 540, 720, 1080}},
        {"ddd", {dayCol, 120, 960, 720, 1080}},      {"dddd", {dayCol, 120, 1380, 720, 1080}},
        {"w", {dayCol, 120, 1800, 720, 1080}},       {"yy", {yearCol, 120, 420, 720, 1080}},
        {"yyyy", {yearCol, 120, 1140, 720, 1080}},   {"y", {special, 120, 300, 240, 555}},
        {"ww", {special, 1080, 300, 360, 555}},      {"q", {special, 2160, 300, 240, 555}},
        {"Serial", {special, 3120, 300, 600, 915}},
    };
    for (const Value& v : values()) {
        const Spot spot = spots.value(QString::fromLatin1(v.box));
        auto* label = new QLabel(QString::fromLatin1(v.code), spot.parent);
        label->setObjectName(QString::fromLatin1(v.label));
        placeTwips(label, spot.left, spot.top, spot.labelWidth, 285);
        auto* edit = new QLineEdit(spot.parent);
        edit->setObjectName(QStringLiteral("txtDate_") + QString::fromLatin1(v.box));
        edit->setReadOnly(true);
        // The box follows its label after a gap of 60. For "Short" that is 60 + 600 + 60 = 720,
        // and with a width of 1080 it ends at 1800, where the label of "c" begins.
        placeTwips(edit, spot.left + spot.labelWidth + 60, spot.top, spot.boxWidth, 285);
        // Without tracking, a widget receives move events only while a mouse button is held down,
        // and hovering would explain nothing.
        edit->setMouseTracking(true);
        edit->installEventFilter(this);
        mDescriptions.insert(edit, v.description);
        if (v.onLabel) {
            label->setMouseTracking(true);
            label->installEventFilter(this);
            mDescriptions.insert(label, v.description);
        }
    }

    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setFrameShape(QFrame::Box);
    lblDesc->setAlignment(Qt::AlignCenter);
    // Starts from the label's own palette, so only the colour of its text and frame changes.
    QPalette blue = lblDesc->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    lblDesc->setPalette(blue);
    placeTwips(lblDesc, 585, 6060, 8310, 315);

    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setEnabled(false);
    cmdDone->setAutoDefault(false);
    placeTwips(cmdDone, 3495, 6570, 900, 330);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    placeTwips(cmdCancel, 4860, 6570, 900, 330);
    connect(cmdDone, &QPushButton::clicked, this, &frmDateFmts::unload);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDateFmts::unload);
    setMouseTracking(true);
    // The casts give the list a single element type, as a label and buttons have none that could
    // be deduced.
    for (QWidget* w : {static_cast<QWidget*>(lblDesc), static_cast<QWidget*>(cmdDone), static_cast<QWidget*>(cmdCancel)}) {
        w->setMouseTracking(true);
        // These widgets have no value to explain, so moving onto one puts the general hint back in
        // place of the last description.
        mDescriptions.insert(w, generalLine());
    }
    lblDesc->installEventFilter(this);
    cmdDone->installEventFilter(this);
    cmdCancel->installEventFilter(this);
    setKeyPreview();
}

QLineEdit* frmDateFmts::box(const QString& name) const
{
    // The search goes through nested children, which it must, because the boxes sit inside groups
    // and not directly in the window. An unknown name gives null; firstActivation uses the result
    // unchecked, relying on the constructor having built a box for each entry of the same table.
    return findChild<QLineEdit*>(QStringLiteral("txtDate_") + name);
}

void frmDateFmts::firstActivation()
{
    // A text that is not a number gives no value. No date follows from it, the boxes are left
    // unfilled, and the window still shows its hint and is centred.
    const std::optional<double> serial = platform::runtime::toNumber(psDateSerial);
    // The fraction of a serial is the time of day and is cut off: 36526.75 becomes 36526, which is
    // January 1, 2000.
    const std::optional<QDate> date =
        serial ? platform::runtime::dateFromSerial(static_cast<qint64>(std::trunc(*serial))) : std::nullopt;
    if (date) {
        for (const Value& v : values()) {
            const QString fmt = QString::fromLatin1(v.format);
            // This entry's format is a number pattern, so the date is turned back into its day
            // count first: 36526 is shown as 36,526. The other entries go through the date
            // formatter, where the same day gives 1 for "d" and 01 for "dd".
            QString text = QString::fromLatin1(v.box) == u"Serial"
                               ? platform::runtime::formatNumber(
                                     static_cast<double>(platform::runtime::serialFromDate(*date)), fmt)
                               : platform::runtime::formatDate(*date, fmt);
            box(QString::fromLatin1(v.box))->setText(text);
        }
    }
    lblDesc->setText(generalLine());
    gCenterForm(this);
}

// Returning true stops the key here, and false lets it go on to the control that has the focus.
bool frmDateFmts::previewKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        unload();
        return true;
    }
    // Nothing can be typed or deleted.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        return true;
    // Only keys that produce a printable character are stopped. Tab and Enter carry control
    // characters and the arrow keys no text, so moving about and pressing buttons still work.
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

// Reached when the mouse is over the window itself and not over a value, so the last description
// does not linger.
void frmDateFmts::mouseMoveEvent(QMouseEvent* event)
{
    lblDesc->setText(generalLine());
    ShellDialog::mouseMoveEvent(event);
}

bool frmDateFmts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // A watched object without an entry leaves the line unchanged. The event is not consumed
        // in either case but passed on to the base class, so the widgets still handle their own
        // mouse moves.
        const auto it = mDescriptions.constFind(watched);
        if (it != mDescriptions.cend())
            lblDesc->setText(*it);
    }
    return ShellDialog::eventFilter(watched, event);
}

} // namespace zefra
