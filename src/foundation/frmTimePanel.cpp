/*
 * Lets the user set a time by stepping hours, minutes and seconds, and hands it back as text in
 * psTime. The constructor builds and wires the controls; the first activation reads psTime, fills
 * the boxes and picks the notation. Arrow clicks, the repeat timer and the keys all end in
 * mAdjustTime, which changes the field whose strip is painted red. That red is set when a box gets
 * the focus, so focus has to reach a box before an arrow has any effect. The hour box and
 * mbFormat24 must agree at all times, as the hour text alone does not tell its notation. Done
 * writes psTime and Cancel disables cmdDone; both merely hide the window, so the caller can still
 * read them.
 */
#include "foundation/frmTimePanel.h"

#include "foundation/FormHelpers.h"
#include "foundation/Sound.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numeric.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Timer.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace zefra {

using timepanel::Field;

namespace {

const QColor kPanelBack(255, 255, 224);
// More than decoration: currentField finds the active field by comparing strip colours with this
// value, so the strips must be painted with this very constant.
const QColor kRed(0xFF, 0x00, 0x00);

// Layout in twips, as designed.
constexpr int kFrameLeft = 600;
constexpr int kFrameWidth = 3150;
constexpr int kWindowWidth = 5475;
// mLoad also works out from the separator's place and width where the frame ends when the seconds
// are hidden.
constexpr int kSeparatorLeft = 1950;
constexpr int kSeparatorWidth = 255;
constexpr int kAmPmLeft = 3810;
constexpr int kFormatLeft = 4650;
constexpr int kDoneLeft = 1110;
constexpr int kCancelLeft = 2280;
constexpr int kButtonTop = 1320;

// Draws a triangle on a transparent 24 by 24 picture. The pressed one is grey and sits one pixel
// further right and down; its outermost points then reach 22, still inside the picture.
QPixmap arrowPicture(bool up, bool pressed)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(pressed ? QColor(0x80, 0x80, 0x80) : QColor(0x00, 0x00, 0x80));
    const QPolygonF shape = up ? QPolygonF({QPointF(12, 3), QPointF(21, 20), QPointF(3, 20)})
                               : QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(12, 21)});
    p.drawPolygon(shape.translated(pressed ? 1 : 0, pressed ? 1 : 0));
    return pm;
}

} // namespace

// Until firstActivation runs, the boxes show their design letters and the hourglass switched on at
// the end stays on. No time is read here, so the caller can still set psTime and hide controls
// after construction.
frmTimePanel::frmTimePanel(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmTimePanel"));
    setNoControlBox(false);
    setClientTwips(kWindowWidth, 1920);
    const QFont font = formFont(8.25);
    setFont(font);
    setBackColour(this, kPanelBack);

    fraTime = new QFrame(this);
    fraTime->setObjectName(QStringLiteral("fraTime"));
    fraTime->setFrameShape(QFrame::Box);
    placeTwips(fraTime, kFrameLeft, 60, kFrameWidth, 1080);

    QFont big(QStringLiteral("Courier New"));
    big.setPointSize(24);
    big.setBold(true);
    QFont sepFont = font;
    sepFont.setPointSize(24);
    const QFont plain = formFont(8.25, false);

    // One row for each of the three fields. The first three members are addresses of the panel's
    // own pointers, so that the loop can create a widget and store it in its member; left is in
    // twips within fraTime.
    struct Column {
        QLineEdit** box;
        ClickLabel** strip;
        ClickLabel** caption;
        const char* boxName;
        const char* design;
        const char* stripName;
        const char* captionName;
        const char* captionText;
        int left;
        Field field;
    };
    const Column columns[] = {
        {&txtTime_HH, &lblTime_HH, &lblHours, "txtTime_HH", "HH", "lblTime_HH", "lblHours", "Hour", 165, Field::Hours},
        {&txtTime_MM, &lblTime_MM, &lblMinutes, "txtTime_MM", "MM", "lblTime_MM", "lblMinutes", "Minute", 1230,
         Field::Minutes},
        {&txtTime_SS, &lblTime_SS, &lblSeconds, "txtTime_SS", "SS", "lblTime_SS", "lblSeconds", "Second", 2265,
         Field::Seconds},
    };
    for (const Column& c : columns) {
        auto* box = new QLineEdit(QString::fromLatin1(c.design), fraTime);
        box->setObjectName(QString::fromLatin1(c.boxName));
        box->setFrame(false);
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(2);
        box->setReadOnly(true); // changed only by the arrows
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setFont(big);
        setBackColour(box, kPanelBack);
        placeTwips(box, c.left, 60, 660, 555);
        // Brings the box's focus and key events to eventFilter, which does the highlighting and
        // the stepping; without it the box would be a plain read-only text.
        box->installEventFilter(this);
        *c.box = box;
        auto* strip = new ClickLabel(fraTime);
        strip->setObjectName(QString::fromLatin1(c.stripName));
        setBackColour(strip, kPanelBack);
        placeTwips(strip, c.left, 615, 660, 90);
        *c.strip = strip;
        auto* caption = new ClickLabel(QString::fromLatin1(c.captionText), fraTime);
        caption->setObjectName(QString::fromLatin1(c.captionName));
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(plain);
        setForeColour(caption, Qt::black);
        // Sixty twips wider than the box on either side, so both share one centre: for the hours
        // 165 + 660 / 2 = 495 and 105 + 780 / 2 = 495.
        placeTwips(caption, c.left - 60, 735, 780, 240);
        *c.caption = caption;
        // A click on the strip or the caption just moves the focus to the box; the highlight then
        // follows from the box's FocusIn, as it does for a click on the box itself.
        connect(strip, &ClickLabel::clicked, box, [box](Qt::MouseButton) { box->setFocus(Qt::MouseFocusReason); });
        connect(caption, &ClickLabel::clicked, box, [box](Qt::MouseButton) { box->setFocus(Qt::MouseFocusReason); });
    }
    lblSeparator_hhmm = new QLabel(QStringLiteral(":"), fraTime);
    lblSeparator_hhmm->setObjectName(QStringLiteral("lblSeparator_hhmm"));
    lblSeparator_hhmm->setFont(sepFont);
    lblSeparator_hhmm->setAlignment(Qt::AlignCenter);
    placeTwips(lblSeparator_hhmm, 915, 60, kSeparatorWidth, 555);
    lblSeparator_mmss = new QLabel(QStringLiteral(":"), fraTime);
    lblSeparator_mmss->setObjectName(QStringLiteral("lblSeparator_mmss"));
    lblSeparator_mmss->setFont(sepFont);
    lblSeparator_mmss->setAlignment(Qt::AlignCenter);
    placeTwips(lblSeparator_mmss, kSeparatorLeft, 60, kSeparatorWidth, 555);

    fraTime_AmPm = new QFrame(this);
    fraTime_AmPm->setObjectName(QStringLiteral("fraTime_AmPm"));
    setBackColour(fraTime_AmPm, kPanelBack);
    placeTwips(fraTime_AmPm, kAmPmLeft, 60, 780, 1080);
    optTime_Am = new QRadioButton(QStringLiteral("am"), fraTime_AmPm);
    optTime_Am->setObjectName(QStringLiteral("optTime_Am"));
    placeTwips(optTime_Am, 60, 240, 660, 285);
    optTime_Pm = new QRadioButton(QStringLiteral("pm"), fraTime_AmPm);
    optTime_Pm->setObjectName(QStringLiteral("optTime_Pm"));
    placeTwips(optTime_Pm, 60, 600, 660, 285);

    optTimeFmt_12Hrs = new QRadioButton(QStringLiteral("12 Hrs"), this);
    optTimeFmt_12Hrs->setObjectName(QStringLiteral("optTimeFmt_12Hrs"));
    placeTwips(optTimeFmt_12Hrs, kFormatLeft, 300, 780, 285);
    // Matches the initial mbFormat24 of false; firstActivation sets both again from the text of
    // psTime.
    optTimeFmt_12Hrs->setChecked(true);
    optTimeFmt_24Hrs = new QRadioButton(QStringLiteral("24 Hrs"), this);
    optTimeFmt_24Hrs->setObjectName(QStringLiteral("optTimeFmt_24Hrs"));
    placeTwips(optTimeFmt_24Hrs, kFormatLeft, 660, 780, 285);
    // The notation's captions show whole in the panel's bold font: the window widens for them.
    const int designed = optTimeFmt_12Hrs->width();
    const int formatWidth = std::max({designed, optTimeFmt_12Hrs->sizeHint().width(), optTimeFmt_24Hrs->sizeHint().width()});
    for (QRadioButton* format : {optTimeFmt_12Hrs, optTimeFmt_24Hrs})
        format->resize(formatWidth, format->height());
    // formatWidth is at least the designed width, so the window can grow here but not shrink: with
    // 52 pixels designed and 60 wanted it gets 8 wider.
    setClientSize(width() + formatWidth - designed, height());
    // Each pair is one choice of its own: option buttons left to themselves would take am/pm, in
    // the frame within the window, into the notation's choice.
    for (auto [first, second] : {std::pair{optTimeFmt_12Hrs, optTimeFmt_24Hrs}, std::pair{optTime_Am, optTime_Pm}}) {
        auto* pair = new QButtonGroup(this);
        pair->addButton(first);
        pair->addButton(second);
    }

    // Index 0 is the arrow at rest, index 1 the pressed one; mArrowPressed and mArrowReleased rely
    // on this order.
    mArrowUp[0] = arrowPicture(true, false);
    mArrowUp[1] = arrowPicture(true, true);
    mArrowDown[0] = arrowPicture(false, false);
    mArrowDown[1] = arrowPicture(false, true);
    imgAdjustTimeUp = new ClickLabel(this);
    imgAdjustTimeUp->setObjectName(QStringLiteral("imgAdjustTimeUp"));
    // The blank at the end counts: mTimeField_Highlight appends the field's caption to make a tool
    // tip such as "Increase Hour".
    imgAdjustTimeUp->setProperty("Tag", QStringLiteral("Increase "));
    imgAdjustTimeUp->setPixmap(mArrowUp[0]);
    placeTwips(imgAdjustTimeUp, 120, 240, 360, 360);
    imgAdjustTimeDown = new ClickLabel(this);
    imgAdjustTimeDown->setObjectName(QStringLiteral("imgAdjustTimeDown"));
    imgAdjustTimeDown->setProperty("Tag", QStringLiteral("Decrease "));
    imgAdjustTimeDown->setPixmap(mArrowDown[0]);
    placeTwips(imgAdjustTimeDown, 120, 660, 360, 360);

    tmrAdjustTime = new platform::ui::Timer(this);
    tmrAdjustTime->setObjectName(QStringLiteral("tmrAdjustTime"));

    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setAutoDefault(false);
    placeTwips(cmdDone, kDoneLeft, kButtonTop, 900, 330);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    placeTwips(cmdCancel, kCancelLeft, kButtonTop, 900, 330);

    // clicked comes from the user and not from setChecked, so the code can set the options without
    // a conversion. It also comes for the option already chosen, hence the test: 02 pm converted
    // to 12 hours once more would be read as two in the morning and turn into am.
    connect(optTimeFmt_12Hrs, &QRadioButton::clicked, this, [this] {
        if (mbFormat24)
            mTimeFormat_Apply(false);
    });
    connect(optTimeFmt_24Hrs, &QRadioButton::clicked, this, [this] {
        if (!mbFormat24)
            mTimeFormat_Apply(true);
    });
    // A press shows the pressed picture and starts the timer, a release stops it, and a click
    // makes one step. A short click thus steps once, before the timer's first wait is over, while
    // holding the arrow repeats.
    for (bool up : {true, false}) {
        ClickLabel* arrow = up ? imgAdjustTimeUp : imgAdjustTimeDown;
        connect(arrow, &ClickLabel::pressed, this,
                [this, up](Qt::MouseButton b, Qt::KeyboardModifiers) { mArrowPressed(up, b); });
        connect(arrow, &ClickLabel::released, this,
                [this, up](Qt::MouseButton, Qt::KeyboardModifiers) { mArrowReleased(up); });
        connect(arrow, &ClickLabel::clicked, this, [this, up](Qt::MouseButton) { mArrowClicked(up); });
    }
    // The first wait was set by mArrowPressed; from the first tick on the repeat interval applies.
    // The tick does not say which arrow is held, so the direction comes from msDirection.
    connect(tmrAdjustTime, &platform::ui::Timer::timeout, this, [this] {
        tmrAdjustTime->setInterval(timepanel::kRepeatNextMs);
        mAdjustTime(msDirection == u"Up");
    });
    // The am/pm choice is passed along in 24-hour notation too, where its frame is hidden; the
    // flag before it tells doneText whether the 12-hour notation is in use.
    connect(cmdDone, &QPushButton::clicked, this, [this] {
        psTime = timepanel::doneText(txtTime_HH->text(), txtTime_MM->text(), txtTime_SS->text(), !mbFormat24,
                                     optTime_Am->isChecked());
        hide();
    });
    // psTime is not restored: if it came in empty, firstActivation has put the current time there.
    // The caller must therefore go by cmdDone and not by an empty psTime to see that the user
    // cancelled.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        cmdDone->setEnabled(false);
        hide();
    });
    platform::ui::setWindowHourglass(this, true);
}

// Whatever is neither Hours nor Minutes yields the seconds box, Field::None included, and mStrip
// and mCaption work alike. Callers have to sort out None first, as mTimeField_Unhighlight and
// mAdjustTime do.
QLineEdit* frmTimePanel::mBox(Field field) const
{
    return field == Field::Hours ? txtTime_HH : field == Field::Minutes ? txtTime_MM : txtTime_SS;
}

ClickLabel* frmTimePanel::mStrip(Field field) const
{
    return field == Field::Hours ? lblTime_HH : field == Field::Minutes ? lblTime_MM : lblTime_SS;
}

ClickLabel* frmTimePanel::mCaption(Field field) const
{
    return field == Field::Hours ? lblHours : field == Field::Minutes ? lblMinutes : lblSeconds;
}

// Fits the layout to a panel without seconds and centres the window. Whoever wants no seconds must
// have hidden txtTime_SS by the first activation, since the test is made there.
void frmTimePanel::mLoad()
{
    using platform::twipsToPixels;
    if (txtTime_SS->isHidden()) {
        // Narrow the window so that the frame ends in the middle of the hidden separator.
        const int cut = static_cast<int>(
            platform::runtime::roundHalfEven(kFrameWidth - (kSeparatorLeft + kSeparatorWidth / 2.0)));
        // The cut is 3150 - (1950 + 255 / 2.0) = 1072.5, rounded half to even to 1072, which
        // leaves a frame of 2078 twips. All that stands right of the frame moves left by the same
        // cut, so the gaps stay as designed.
        placeTwips(fraTime, kFrameLeft, 60, kFrameWidth - cut, 1080);
        setClientSize(width() - twipsToPixels(cut), height());
        fraTime_AmPm->move(twipsToPixels(kAmPmLeft - cut), fraTime_AmPm->y());
        optTimeFmt_12Hrs->move(twipsToPixels(kFormatLeft - cut), optTimeFmt_12Hrs->y());
        optTimeFmt_24Hrs->move(twipsToPixels(kFormatLeft - cut), optTimeFmt_24Hrs->y());
        cmdDone->move(twipsToPixels(kFrameLeft), cmdDone->y());
        // Done moves left from 1110 to 600 to line up with the frame, and Cancel follows by the
        // same 510, from 2280 to 1770, which keeps the distance between them.
        cmdCancel->move(twipsToPixels(kCancelLeft - (kDoneLeft - kFrameLeft)), cmdCancel->y());
    }
    // Comes last because the window's final width decides where its centre is.
    gCenterForm(this);
}

// Turns psTime into the state of the controls. An empty psTime becomes the current time written
// with AM or PM, so the panel then opens in 12-hour notation.
void frmTimePanel::firstActivation()
{
    mLoad();
    platform::ui::setWindowHourglass(this, false);
    if (psTime.isEmpty())
        psTime = platform::runtime::formatDate(platform::runtime::Clock::now(), QStringLiteral("hh:nn:ss AM/PM"));
    const std::optional<QDateTime> time = platform::runtime::toDateTime(QVariant(psTime));
    if (!time) {
        gSound_Beep(1);
        platform::ui::msgBox(QStringLiteral("13 -- Type mismatch"), platform::ui::OKOnly | platform::ui::Exclamation,
                             QStringLiteral("Date Error!"));
        return;
    }
    const int hour = time->time().hour();
    txtTime_HH->setText(timepanel::twoDigits(hour));
    // The text itself decides the notation: "02:05:00 PM" opens the panel in 12 hours, "14:05:00"
    // in 24. The parsed time no longer holds that difference, so psTime has to be searched.
    const bool twelve = psTime.contains(u"pm", Qt::CaseInsensitive) || psTime.contains(u"am", Qt::CaseInsensitive);
    (twelve ? optTimeFmt_12Hrs : optTimeFmt_24Hrs)->setChecked(true);
    // Set by hand, because setChecked does not run the handlers that would otherwise keep the flag
    // in step with the options.
    mbFormat24 = !twelve;
    if (twelve) {
        // The parsed hour runs from 0 to 23; 14 becomes 2 with pm, and the box, filled with 14
        // above, is overwritten with 02.
        const timepanel::Hour12 h = timepanel::to12Hours(hour);
        (h.pm ? optTime_Pm : optTime_Am)->setChecked(true);
        txtTime_HH->setText(timepanel::twoDigits(h.hour));
        fraTime_AmPm->show();
    } else {
        fraTime_AmPm->hide();
    }
    txtTime_MM->setText(timepanel::twoDigits(time->time().minute()));
    txtTime_SS->setText(timepanel::twoDigits(time->time().second()));
    txtTime_HH->setFocus(Qt::OtherFocusReason);
    // If the focus did arrive, eventFilter has already highlighted the hours and this is skipped.
    // Otherwise no strip would be red and the arrows would do nothing.
    if (miCurrentField != Field::Hours)
        mTimeField_Highlight(Field::Hours); // the window may not have the focus yet
}

// Rewrites the hour from one notation to the other; minutes and seconds read the same in both. The
// box must still hold the old notation on entry: 02 with pm becomes 14, and 14 becomes 02 with pm
// checked. A second call in the same direction would misread the hour.
void frmTimePanel::mTimeFormat_Apply(bool twentyFourHours)
{
    const int hour = static_cast<int>(platform::runtime::val(txtTime_HH->text()));
    if (twentyFourHours) {
        txtTime_HH->setText(timepanel::twoDigits(timepanel::to24Hours(hour, optTime_Pm->isChecked())));
        fraTime_AmPm->hide();
    } else {
        // am or pm is worked out anew from the hour, since the hour may have been stepped while
        // the options were hidden.
        const timepanel::Hour12 h = timepanel::to12Hours(hour);
        (h.pm ? optTime_Pm : optTime_Am)->setChecked(true);
        txtTime_HH->setText(timepanel::twoDigits(h.hour));
        fraTime_AmPm->show();
    }
    mbFormat24 = twentyFourHours;
}

void frmTimePanel::mTimeField_Unhighlight(Field field)
{
    if (field == Field::None)
        return;
    // Taking the frame's own background makes the strip vanish, and with it the field stops being
    // the one currentField finds.
    setBackColour(mStrip(field), fraTime->palette().color(QPalette::Window));
    setForeColour(mCaption(field), Qt::black);
}

// The old field is cleared before the new one is painted. This keeps at most one strip red, and it
// also lets the same field be highlighted again: in the other order it would end up unpainted.
void frmTimePanel::mTimeField_Highlight(Field field)
{
    mTimeField_Unhighlight(miCurrentField);
    setBackColour(mStrip(field), kRed);
    setForeColour(mCaption(field), kRed);
    imgAdjustTimeUp->setToolTip(imgAdjustTimeUp->property("Tag").toString() + mCaption(field)->text());
    imgAdjustTimeDown->setToolTip(imgAdjustTimeDown->property("Tag").toString() + mCaption(field)->text());
    miCurrentField = field;
}

// Reads the painted colour and not miCurrentField, which serves to find the strip to clear.
// Field::None means that no box has been highlighted yet.
Field frmTimePanel::currentField() const
{
    for (Field f : {Field::Hours, Field::Minutes, Field::Seconds})
        if (mStrip(f)->palette().color(QPalette::Window) == kRed)
            return f;
    return Field::None;
}

void frmTimePanel::mArrowPressed(bool up, Qt::MouseButton button)
{
    ClickLabel* arrow = up ? imgAdjustTimeUp : imgAdjustTimeDown;
    arrow->setPixmap(up ? mArrowUp[1] : mArrowDown[1]);
    // A right press starts no repeat. It leaves a mark that the following click uses up in
    // mAdjustTime, where the field jumps to a fixed value instead of moving one step.
    if (button == Qt::RightButton) {
        mbRightButton = true;
        return;
    }
    msDirection = up ? QStringLiteral("Up") : QStringLiteral("Down");
    tmrAdjustTime->setInterval(timepanel::kRepeatFirstMs);
    tmrAdjustTime->setEnabled(true);
}

// Stopping the timer after a right press changes nothing, as it was not started; the picture must
// go back to rest in either case.
void frmTimePanel::mArrowReleased(bool up)
{
    tmrAdjustTime->setEnabled(false);
    (up ? imgAdjustTimeUp : imgAdjustTimeDown)->setPixmap(up ? mArrowUp[0] : mArrowDown[0]);
}

void frmTimePanel::mArrowClicked(bool up) { mAdjustTime(up); }

// The common end of arrows, timer and keys. It writes the active box alone: passing the end of the
// minutes does not carry into the hours, and stepping the hours leaves am/pm as chosen.
void frmTimePanel::mAdjustTime(bool up)
{
    const Field field = currentField();
    if (field == Field::None) {
        // The mark of a right press lasts for one change, so it is dropped even when there is no
        // field to change; otherwise the next left click or arrow key would jump to the fixed
        // value.
        mbRightButton = false;
        return;
    }
    QLineEdit* box = mBox(field);
    int value;
    if (mbRightButton) {
        value = timepanel::fixedValue(field, mbFormat24, up);
        mbRightButton = false;
    } else {
        // The notation goes along because the range of the hours depends on it. A text such as 08
        // is read as 8 and gets its leading zero back from twoDigits below.
        value = timepanel::step(field, static_cast<int>(platform::runtime::val(box->text())), mbFormat24, up);
    }
    box->setText(timepanel::twoDigits(value));
}

// True means the key is used up and the box never sees it; false lets it go on to the box. The
// field comes from the box that received the key, while the step itself goes to the highlighted
// field, which is the same one once the box has the focus.
bool frmTimePanel::mFieldKey(Field field, int key)
{
    switch (key) {
    case Qt::Key_Up: mAdjustTime(true); return true;
    case Qt::Key_Down: mAdjustTime(false); return true;
    // Page Up and Page Down step hours and minutes like the arrow keys; on the seconds they are
    // swallowed without effect.
    case Qt::Key_PageUp:
        if (field != Field::Seconds)
            mAdjustTime(true);
        return true;
    case Qt::Key_PageDown:
        if (field != Field::Seconds)
            mAdjustTime(false);
        return true;
    case Qt::Key_Right: (field == Field::Hours ? txtTime_MM : txtTime_HH)->setFocus(Qt::OtherFocusReason); return true;
    case Qt::Key_Left: (field == Field::Seconds ? txtTime_MM : field == Field::Hours ? txtTime_MM : txtTime_HH)
            ->setFocus(Qt::OtherFocusReason);
        return true;
    // Focus moves and the window's own buttons keep working.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: return false;
    // Letters, digits and all other keys end here.
    default: return true;
    }
}

// FocusIn highlights the field and then goes on to the base class, so the box still gets its
// focus. A key press in one of the three boxes is settled by mFieldKey and does not reach the base
// class filter.
bool frmTimePanel::eventFilter(QObject* watched, QEvent* event)
{
    for (Field f : {Field::Hours, Field::Minutes, Field::Seconds}) {
        if (watched != mBox(f))
            continue;
        if (event->type() == QEvent::FocusIn)
            mTimeField_Highlight(f);
        else if (event->type() == QEvent::KeyPress)
            return mFieldKey(f, static_cast<QKeyEvent*>(event)->key());
    }
    return ShellDialog::eventFilter(watched, event);
}

// Goes through the button so that its handler runs and cmdDone ends up disabled, as after a click
// on Cancel.
void frmTimePanel::cancelRequested() { cmdCancel->click(); }

} // namespace zefra
