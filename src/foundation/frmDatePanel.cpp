/*
 * Shows one month as a grid of day cells and lets the user move the chosen date by cell, arrow
 * key, step button or typed entry. The date lives in mvDate: each of those inputs works out a
 * candidate from it and passes that to mSetDate, which stores it and has mDisplayDate redraw the
 * labels and cells. The caller fills psDate and psResultFormat before the window is first
 * activated, because firstActivation reads them there. Done and Cancel leave their answer in
 * psDate and hide the window without destroying it, so the caller can still read the result.
 */
#include "foundation/frmDatePanel.h"

#include "foundation/FormHelpers.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateMath.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Modal.h"
#include "foundation/frmDateFmts.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

namespace zefra {

namespace {

const QColor kCellBack(0xC0, 0xC0, 0xC0);
const QColor kCurrentCellBack(0xFF, 0xFF, 0xFF);
const QColor kInfoBack(0xFF, 0xFF, 0xC0);

void setColours(QWidget* w, const QColor& back, const QColor& fore)
{
    ShellDialog::setBackColour(w, back);
    ShellDialog::setForeColour(w, fore);
}

ClickLabel* strip(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* label = new ClickLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    label->setToolTip(tip);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    // Enter is meant for the default button, cmdDone. With autoDefault on, as Qt sets it for a
    // push button in a dialog, a step button holding the focus would take Enter instead.
    b->setAutoDefault(false);
    return b;
}

// A divider across the form's full width of 3600 twips; only the top differs between calls.
QFrame* line(QWidget* parent, const char* name, int top)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::HLine);
    l->setLineWidth(2);
    ShellDialog::placeTwips(l, 0, top, 3600, 30);
    return l;
}

// Handles the events already waiting before the caller goes on.
void pumpEvents() { QCoreApplication::processEvents(); }

} // namespace

// Builds the controls at fixed twip positions and connects them, but shows no date yet: mvDate
// stays invalid until firstActivation. The hourglass put on here is also taken off there.
frmDatePanel::frmDatePanel(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmDatePanel"));
    setNoControlBox(false);
    setClientTwips(3600, 3285);
    setFont(formFont());
    platform::ui::setWindowHourglass(this, true);

    fraDate = new QFrame(this);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    // The frame hides what lies under it: the "..." once it has expanded the panel.
    fraDate->setAutoFillBackground(true);
    // The frame ends at 2760 twips, so Qt clips children placed below that, such as the serial
    // date at 3615, until mMoreDateInfo enlarges the frame.
    placeTwips(fraDate, 0, 0, 3600, 2760);

    lblDateValue = strip(fraDate, "lblDateValue", QStringLiteral("Date Value (Long)"),
                         QStringLiteral("Double-Click to enter a Date"));
    placeTwips(lblDateValue, 0, 0, 3615, 285);
    setColours(lblDateValue, palette().color(QPalette::Highlight), Qt::white);

    lblDateYear = strip(fraDate, "lblDateYear", QStringLiteral("Year (CCYY)"), QStringLiteral("Double-Click to enter Year"));
    placeTwips(lblDateYear, 0, 285, 3600, 285);
    cmdDateYearDec = button(fraDate, "cmdDateYearDec", QStringLiteral("<"), QStringLiteral("Previous Year"));
    placeTwips(cmdDateYearDec, 15, 300, 300, 255);
    cmdDateYearInc = button(fraDate, "cmdDateYearInc", QStringLiteral(">"), QStringLiteral("Next Year"));
    placeTwips(cmdDateYearInc, 3300, 300, 300, 255);

    lblDateMonth = strip(fraDate, "lblDateMonth", QStringLiteral("Month (Written)"),
                         QStringLiteral("Double-Click to enter Month"));
    placeTwips(lblDateMonth, 0, 555, 3600, 285);
    cmdDateMonthDec = button(fraDate, "cmdDateMonthDec", QStringLiteral("<"), QStringLiteral("Previous Month"));
    placeTwips(cmdDateMonthDec, 15, 570, 300, 255);
    cmdDateMonthInc = button(fraDate, "cmdDateMonthInc", QStringLiteral(">"), QStringLiteral("Next Month"));
    placeTwips(cmdDateMonthInc, 3300, 570, 300, 255);

    // The columns run from Sunday to Saturday, so cell 1 of the grid below lies under "Su".
    static const char* const heads[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const QFont headFont = formFont(9.75);
    for (int i = 0; i < 7; ++i) {
        auto* head = new QLabel(QString::fromLatin1(heads[i]), fraDate);
        head->setObjectName(QStringLiteral("lblDOW(%1)").arg(i));
        head->setAlignment(Qt::AlignCenter);
        head->setFont(headFont);
        head->setToolTip(QString::fromLatin1(days[i]));
        placeTwips(head, 15 + i * 510, 870, 510, 255);
        lblDOW << head;
    }

    fraDOMContainer = new QFrame(fraDate);
    fraDOMContainer->setObjectName(QStringLiteral("fraDOMContainer"));
    placeTwips(fraDOMContainer, 15, 1155, 3570, 1530);
    // The null entry at index 0 makes the list index equal the cell number, 1 to 42. A loop over
    // this list must therefore start at 1.
    lblDOM << nullptr;
    // Six rows of seven cover the worst case: a 31-day month that starts on a Saturday takes 6 +
    // 31 = 37 cells.
    for (int n = 1; n <= 42; ++n) {
        auto* cell = new ClickLabel(fraDOMContainer);
        cell->setObjectName(QStringLiteral("lblDOM(%1)").arg(n));
        cell->setAlignment(Qt::AlignCenter);
        // Column and row come from n - 1. Cell 10 gives 9 % 7 = 2 and 9 / 7 = 1, so it sits at
        // 1020, 255. Cell 42 ends at 3570, 1530, exactly the container's size.
        placeTwips(cell, ((n - 1) % 7) * 510, ((n - 1) / 7) * 255, 510, 255);
        setColours(cell, kCellBack, Qt::black);
        // The cell number is fixed at creation but mvDate is read at the click, so the same cell
        // stands for another date once the month has changed.
        connect(cell, &ClickLabel::clicked, this, [this, n](Qt::MouseButton) {
            // Cells outside the shown month are hidden and must not set a date.
            if (lblDOM[n]->isVisible())
                mSetDate(calendar::dateOfCell(mvDate, n));
        });
        lblDOM << cell;
    }

    line(fraDate, "Line3", 845);
    line(fraDate, "Line2", 1140);
    line(fraDate, "Line1", 2700);
    linDateBottom = line(fraDate, "linDateBottom", 4035);

    fraJulian = new QFrame(fraDate);
    fraJulian->setObjectName(QStringLiteral("fraJulian"));
    fraJulian->setFrameShape(QFrame::Box);
    placeTwips(fraJulian, 180, 2745, 3225, 735);
    auto* label4 = new QLabel(QStringLiteral("Julian"), fraJulian);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setAlignment(Qt::AlignCenter);
    placeTwips(label4, 0, 30, 3225, 210);
    auto* label1 = new QLabel(QStringLiteral("Curr Day:"), fraJulian);
    label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(label1, 120, 240, 900, 210);
    auto* label2 = new QLabel(QStringLiteral("Days Left:"), fraJulian);
    label2->setObjectName(QStringLiteral("Label2"));
    placeTwips(label2, 1680, 240, 900, 210);
    lblDateJulDay = strip(fraJulian, "lblDateJulDay", QString(), QStringLiteral("Double-Click to enter the Current Julian Day"));
    placeTwips(lblDateJulDay, 120, 450, 1335, 240);
    lblDateJulDaysLeft = strip(fraJulian, "lblDateJulDaysLeft", QString(),
                               QStringLiteral("Double-Click to enter the Julian Days left"));
    placeTwips(lblDateJulDaysLeft, 1680, 450, 1335, 240);

    auto* label3 = new QLabel(QStringLiteral("Serial (Internal) Date:"), fraDate);
    label3->setObjectName(QStringLiteral("Label3"));
    placeTwips(label3, 390, 3630, 1850, 240);
    lblDateSerial = strip(fraDate, "lblDateSerial", QStringLiteral("-9,999,990"),
                          QStringLiteral("Double-Click to enter a Serial Date"));
    placeTwips(lblDateSerial, 2280, 3615, 1050, 270);

    cmdDone = button(this, "cmdDone", QStringLiteral("&Done"), QString());
    placeTwips(cmdDone, 675, 2835, 900, 330);
    cmdDone->setEnabled(false);
    cmdDone->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"), QString());
    placeTwips(cmdCancel, 2040, 2850, 900, 330);

    // A child of the form and not of fraDate, because raise() and lower() reorder siblings. It
    // starts above the frame, whose lower right corner it overlaps, and mMoreDateInfo later puts
    // it beneath.
    lblMoreDateInfo = new ClickLabel(QStringLiteral("..."), this);
    lblMoreDateInfo->setObjectName(QStringLiteral("lblMoreDateInfo"));
    lblMoreDateInfo->setAlignment(Qt::AlignCenter);
    lblMoreDateInfo->setToolTip(QStringLiteral("Click to view more date information"));
    lblMoreDateInfo->setCursor(Qt::SizeVerCursor);
    const QFont infoFont = formFont(19.5);
    lblMoreDateInfo->setFont(infoFont);
    setColours(lblMoreDateInfo, kInfoBack, Qt::blue);
    placeTwips(lblMoreDateInfo, 3165, 2400, 435, 465);
    lblMoreDateInfo->raise();

    connect(cmdDateMonthDec, &QPushButton::clicked, this, [this] { mSetDate(calendar::previousMonth(mvDate)); });
    connect(cmdDateMonthInc, &QPushButton::clicked, this, [this] { mSetDate(calendar::nextMonth(mvDate)); });
    connect(cmdDateYearDec, &QPushButton::clicked, this, [this] { mSetDate(calendar::previousYear(mvDate)); });
    connect(cmdDateYearInc, &QPushButton::clicked, this, [this] { mSetDate(calendar::nextYear(mvDate)); });
    using calendar::DateEntry;
    connect(lblDateValue, &ClickLabel::doubleClicked, this, [this] { mTypedEntry(DateEntry::Date); });
    connect(lblDateYear, &ClickLabel::doubleClicked, this, [this] { mTypedEntry(DateEntry::Year); });
    connect(lblDateMonth, &ClickLabel::doubleClicked, this, [this] { mTypedEntry(DateEntry::Month); });
    connect(lblDateJulDay, &ClickLabel::doubleClicked, this, [this] { mTypedEntry(DateEntry::JulianDay); });
    connect(lblDateJulDaysLeft, &ClickLabel::doubleClicked, this, [this] { mTypedEntry(DateEntry::JulianDaysLeft); });
    connect(lblDateSerial, &ClickLabel::doubleClicked, this, [this] { mTypedEntry(DateEntry::Serial); });
    // This label also takes typed entry on a double-click, so mShowDateFormats has to filter the
    // releases it gets.
    connect(lblDateValue, &ClickLabel::released, this, &frmDatePanel::mShowDateFormats);
    connect(lblMoreDateInfo, &ClickLabel::clicked, this, [this](Qt::MouseButton) { mMoreDateInfo(); });
    connect(cmdDone, &QPushButton::clicked, this, &frmDatePanel::mDone);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDatePanel::mCancel);

    // Read after the cells have been coloured, since mDisplayDate puts each cell back to this pair
    // before it marks the current day.
    mNormalBack = lblDOM[1]->palette().color(QPalette::Window);
    mNormalFore = lblDOM[1]->palette().color(QPalette::WindowText);
    setKeyPreview();
    gCenterForm(this);
}

void frmDatePanel::firstActivation()
{
    if (psResultFormat.isEmpty())
        psResultFormat = QStringLiteral("mm/dd/yyyy");
    const std::optional<QDate> start = platform::runtime::parseDate(psDate);
    // A date that parses but lies outside the runtime's range is replaced by today as well, just
    // like text that is no date.
    mvDate = start && platform::runtime::inDateRange(*start) ? *start : platform::runtime::Clock::today();
    mDisplayDate();
    platform::ui::setWindowHourglass(this, false);
}

// Redraws from mvDate alone, so it must run after each change to it. psDate is left untouched
// until the window is closed.
void frmDatePanel::mDisplayDate()
{
    using platform::runtime::formatDate;
    lblDateValue->setText(formatDate(mvDate, QStringLiteral("mm / dd / yyyy")));
    lblDateYear->setText(formatDate(mvDate, QStringLiteral("yyyy")));
    lblDateMonth->setText(formatDate(mvDate, QStringLiteral("mmmm")));
    lblDateJulDay->setText(formatDate(mvDate, QStringLiteral("y")));
    lblDateJulDaysLeft->setText(QString::number(calendar::daysLeft(mvDate)));
    lblDateSerial->setText(platform::runtime::formatNumber(
        static_cast<double>(platform::runtime::serialFromDate(mvDate)), QStringLiteral("#,###,##0")));
    const calendar::MonthCells cells = calendar::monthCells(mvDate);
    for (int k = 1; k <= 42; ++k) {
        setColours(lblDOM[k], mNormalBack, mNormalFore);
        // The day number is the distance from the first cell plus one: if the month starts in cell
        // 4, that cell shows 1 and cell 10 shows 7. Cells outside the month are hidden and keep
        // their old text.
        const bool inMonth = k >= cells.first && k <= cells.last;
        lblDOM[k]->setVisible(inMonth);
        if (inMonth)
            lblDOM[k]->setText(QString::number(k - cells.first + 1));
    }
    // Has to follow the loop, which resets the colours of all the cells and would wipe out the
    // mark.
    setColours(lblDOM[cells.current], kCurrentCellBack, mNormalFore);
}

// After the start, changes to mvDate go through here, which keeps the date and the display in
// step. An empty optional means there is no new date, and both stay as they are.
void frmDatePanel::mSetDate(const std::optional<QDate>& date)
{
    if (!date)
        return;
    mvDate = *date;
    mDisplayDate();
}

void frmDatePanel::mTypedEntry(calendar::DateEntry kind) { mSetDate(calendar::askDateEntry(kind, mvDate)); }

bool frmDatePanel::previewKey(QKeyEvent* event)
{
    mDomNavigateWithKeyboard(event->key());
    // The key keeps its ordinary effect on the control that has the focus.
    return false;
}

// Receives whatever key previewKey saw. When arrowKey gives no date for it, mSetDate leaves the
// panel alone.
void frmDatePanel::mDomNavigateWithKeyboard(int key) { mSetDate(calendar::arrowKey(mvDate, key)); }

void frmDatePanel::mShowDateFormats(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Only a right-button release with Shift held opens the viewer; other releases on the label
    // end here.
    if (button != Qt::RightButton || !(modifiers & Qt::ShiftModifier))
        return;
    platform::ui::setWindowHourglass(this, true);
    frmDateFmts viewer;
    // Handed over as displayed, group separators included, and before showModal because the viewer
    // needs its date while it is up.
    viewer.psDateSerial = lblDateSerial->text();
    platform::ui::showModal(&viewer, this);
    viewer.unload();
    platform::ui::setWindowHourglass(this, false);
    pumpEvents();
}

// Grows the frame until linDateBottom is inside it, and moves the buttons and the window's lower
// edge down to match. In twips, the frame goes from 2760 to 4035 + 55 = 4090, so the window gains
// 1330 and goes from 3285 to 4615.
void frmDatePanel::mMoreDateInfo()
{
    using platform::twipsToPixels;
    // Both heights are taken before anything is resized, since the new button position and the
    // window's growth are measured from them.
    const int oldHeight = fraDate->height();
    const int innerHeight = height();
    fraDate->resize(fraDate->width(), linDateBottom->y() + twipsToPixels(55));
    // The space below cmdDone becomes the space between frame and buttons: 3285 - (2835 + 330) =
    // 120 twips, added to the frame's new bottom at 4090, gives 4210.
    const int top = innerHeight - (cmdDone->y() + cmdDone->height()) + (fraDate->y() + fraDate->height());
    cmdDone->move(cmdDone->x(), top);
    cmdCancel->move(cmdCancel->x(), top);
    setClientSize(width(), height() + fraDate->height() - oldHeight);
    // Once under the enlarged frame, the label can no longer be clicked, so the user expands the
    // panel only once.
    lblMoreDateInfo->lower();
}

void frmDatePanel::mDone()
{
    // With cmdDone disabled the call counts as Cancel, and psDate comes back empty.
    if (!cmdDone->isEnabled()) {
        cmdCancel->click();
        return;
    }
    psDate = platform::runtime::formatDate(mvDate, psResultFormat);
    hide();
}

void frmDatePanel::mCancel()
{
    psDate.clear();
    hide();
}

// Goes through the button so that a cancel request and a click on Cancel both end in mCancel.
void frmDatePanel::cancelRequested() { cmdCancel->click(); }

} // namespace zefra
