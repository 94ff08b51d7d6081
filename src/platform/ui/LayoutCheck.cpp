#include "platform/ui/LayoutCheck.h"

#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/GridCellStyle.h"
#include "platform/ui/TabStrip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>

#include <optional>

namespace platform::ui {

namespace {

bool isControl(const QWidget* w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The control a click lands on: the nearest named one.
const QWidget* controlOf(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (isControl(w))
            return w;
    return nullptr;
}

QString where(const QWidget* w) { return w->objectName(); }

QString size(const QRect& r) { return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()); }

// Content that scrolls may lie beyond its area: a scroll area's viewport clips on purpose.
bool scrolls(const QWidget* parent)
{
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// The room for a caption and the lines it needs, in the control's font.
struct Caption {
    QString text;
    QRect room;
    bool wraps = false;
    bool anywhere = false; // breaks inside words too: only the height can fall short
};

std::optional<Caption> captionOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->property("elidesInMiddle").toBool() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return std::nullopt;
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const int m = label->margin();
        QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        if (label->alignment() & (Qt::AlignLeft | Qt::AlignRight))
            room.setWidth(room.width() - indent);
        const QString text = label->buddy() || label->text().contains(QLatin1Char('&')) ? shownCaption(label->text()) : label->text();
        if (label->property("wrapsAnywhere").toBool())
            return Caption{text, QRect(0, 0, 0, label->height()), true, true};
        return Caption{text, room, label->wordWrap()};
    }
    if (qobject_cast<const QToolButton*>(w))
        return std::nullopt; // toolbars show their buttons as they fit
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        QRect room = button->style()->subElementRect(contents, &opt, button);
        if (contents == QStyle::SE_PushButtonContents && !button->icon().isNull())
            room.setWidth(room.width() - button->iconSize().width() - 4);
        return Caption{shownCaption(button->text()), room, false};
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
        if (frame->title().isEmpty())
            return std::nullopt;
        return Caption{shownCaption(frame->title()), QRect(0, 0, frame->width() - 16, frame->height()), false};
    }
    return std::nullopt;
}

void checkCaption(const QWidget* w, QStringList& faults)
{
    const std::optional<Caption> c = captionOf(w);
    if (!c)
        return;
    const QFontMetrics fm(w->font());
    const QStringList lines = QString(c->text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    int width = 0;
    int height = 0;
    if (c->anywhere) {
        height = w->heightForWidth(w->width());
    } else if (c->wraps) {
        const QRect need = fm.boundingRect(QRect(0, 0, c->room.width(), 100000), Qt::TextWordWrap, c->text);
        for (const QString& word : QString(c->text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            width = std::max(width, fm.horizontalAdvance(word));
        height = need.height();
    } else {
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        height = fm.height() + (static_cast<int>(lines.size()) - 1) * fm.lineSpacing();
    }
    if (width > c->room.width() || height > c->room.height() + 1)
        faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                      .arg(where(w), c->text)
                      .arg(width)
                      .arg(height)
                      .arg(c->room.width())
                      .arg(c->room.height());
}

bool insideView(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// The text a box shows must show whole: a box scrolls what it cannot hold, and the start of the text
// is then out of sight. Measured as the box lays its line out (its frame, its text margins and two
// pixels a side).
void checkBoxText(const QLineEdit* edit, const QWidget* control, QStringList& faults)
{
    const QString text = edit->displayText();
    if (text.isEmpty())
        return;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width() - margins.left() -
                     margins.right() - 4;
    const int need = QFontMetrics(edit->font()).horizontalAdvance(text) + 1;
    if (need > room)
        faults << QStringLiteral("%1: \"%2\" is cut in its box (needs %3, has %4)").arg(where(control), text).arg(need).arg(room);
}

void checkComboText(const QComboBox* combo, QStringList& faults)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return; // an editable combo's box is checked as a box
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = false;
    opt.frame = combo->hasFrame();
    opt.currentText = combo->currentText();
    const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width() - 4;
    const int need = QFontMetrics(combo->font()).horizontalAdvance(combo->currentText());
    if (need > room)
        faults << QStringLiteral("%1: \"%2\" is cut in its box (needs %3, has %4)")
                      .arg(where(combo), combo->currentText())
                      .arg(need)
                      .arg(room);
}

// Every tab shows whole on its bar: none scrolled out of sight, none cut short.
void checkTabs(const QTabWidget* tabs, QStringList& faults)
{
    const QTabBar* bar = tabs->tabBar();
    if (!bar->isVisible())
        return;
    const auto* strip = qobject_cast<const TabStrip*>(tabs);
    bool scrolls = false;
    for (const QToolButton* arrow : bar->findChildren<const QToolButton*>(Qt::FindDirectChildrenOnly))
        scrolls = scrolls || arrow->isVisible();
    if (scrolls) {
        faults << QStringLiteral("%1: its tabs scroll (%2 wide)").arg(where(tabs)).arg(bar->width());
        return;
    }
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect r = strip ? strip->shownTabRect(i) : bar->tabRect(i);
        const QString text = shownCaption(tabs->tabText(i));
        const int need = QFontMetrics(bar->font()).horizontalAdvance(text) + padding;
        if (!bar->rect().contains(r))
            faults << QStringLiteral("%1: tab \"%2\" lies outside its bar").arg(where(tabs), text);
        else if (need > r.width())
            faults << QStringLiteral("%1: tab \"%2\" is cut (needs %3, has %4)").arg(where(tabs), text).arg(need).arg(r.width());
    }
}

// The word a heading too wide for its column breaks inside (a heading wraps at word boundaries,
// and a date format or a code breaks after its "/" or "-"); empty when it breaks only at blanks and
// its own line breaks.
QString headingBrokenWord(const QFont& font, const QString& caption, int room)
{
    QString text = caption;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> ends;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        ends << line.textStart() + line.textLength();
    }
    layout.endLayout();
    ends.removeLast();
    for (const int end : ends) {
        const QChar last = text.at(end - 1);
        if (last.isSpace() || end >= text.size())
            continue;
        qsizetype from = end - 1;
        while (from > 0 && !text.at(from - 1).isSpace())
            --from;
        qsizetype to = end;
        while (to < text.size() && !text.at(to).isSpace())
            ++to;
        return text.mid(from, to - from);
    }
    return {};
}

// Each shown column must hold its heading (which wraps on blanks, so its longest word) and the
// text of every row that shows, a text in a column wider than the grid within the grid's rows area
// too; a cut cell ends in "…" or at the grid's edge, and a cut heading loses its end.
void checkGridColumns(const QTableView* table, QStringList& faults)
{
    const QAbstractItemModel* model = table->model();
    const QHeaderView* header = table->horizontalHeader();
    const int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0)
        last = model->rowCount() - 1;
    for (int col = 0; col < model->columnCount(); ++col) {
        const int width = table->columnWidth(col);
        if (table->isColumnHidden(col) || width <= 0)
            continue;
        const QString caption = model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString named = QStringLiteral("%1[%2]").arg(where(table), QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (header->isVisibleTo(table)) {
            const QFont font = gridHeadingFont(header, col);
            bool cut = false;
            for (const QString& word : caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                const int need = textNeed(font, word) + width - headingTextRoom(header, width);
                if (need > width) {
                    faults << QStringLiteral("%1: the heading's \"%2\" is cut (needs %3, has %4)").arg(named, word).arg(need).arg(width);
                    cut = true;
                    break;
                }
            }
            if (const QString broken = cut ? QString() : headingBrokenWord(font, caption, headingTextRoom(header, width)); !broken.isEmpty())
                faults << QStringLiteral("%1: the heading breaks inside \"%2\"").arg(named, broken);
        }
        const int shown = gridColumnShownWidth(table, col);
        for (int row = first; row >= 0 && row <= last; ++row) {
            const QModelIndex index = model->index(row, col);
            const int need = gridCellNeed(table, index);
            if (need > shown) {
                faults << QStringLiteral("%1: row %2 shows \"%3\" cut (needs %4, has %5%6)")
                              .arg(named)
                              .arg(row + 1)
                              .arg(gridCellText(table, index))
                              .arg(need)
                              .arg(shown)
                              .arg(shown < width ? QStringLiteral(" in the rows area of the grid") : QString());
                break;
            }
        }
    }
}

void checkGrid(const QAbstractItemView* view, QStringList& faults)
{
    const QWidget* rows = view->viewport();
    if (rows->height() <= 0 || rows->width() <= 0) {
        faults << QStringLiteral("%1: the rows area has no room (%2)").arg(where(view), size(rows->geometry()));
        return;
    }
    if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0)
        return;
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        const int top = table->rowAt(0);
        if (top < 0 || rows->height() < table->rowHeight(top))
            faults << QStringLiteral("%1: shows no row of %2 (rows area %3)")
                          .arg(where(view))
                          .arg(view->model()->rowCount())
                          .arg(size(rows->geometry()));
    }
}

// A frame's border runs around its controls, not through them: a control may stand beside the
// title, above the top border line, or inside the border (touching the line at most), never across
// it.
void checkFrameLine(const QWidget* w, QStringList& faults)
{
    const auto* frame = qobject_cast<const QGroupBox*>(w->parentWidget());
    if (!frame || frame->title().isEmpty() || frame->isFlat())
        return;
    const int inside = frame->contentsRect().top(); // the first line inside the border
    const QRect r = w->geometry();
    if (r.top() < inside - 2 && r.bottom() >= inside)
        faults << QStringLiteral("%1: lies across the top border of %2 (from %3, the border above %4)")
                      .arg(where(w), where(frame))
                      .arg(r.top())
                      .arg(inside);
}

// A multi-line box shows whole lines: none cut through by its bottom edge.
void checkBoxLines(const QAbstractScrollArea* area, QStringList& faults)
{
    const QTextDocument* document = nullptr;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(area))
        document = plain->document();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(area))
        document = rich->document();
    if (!document)
        return;
    const int line = QFontMetrics(document->defaultFont()).lineSpacing();
    const int room = area->viewport()->height() - static_cast<int>(2 * document->documentMargin());
    const int lines = room / line;
    const int left = room - lines * line;
    // Less than a quarter line left over shows no more than the tops of a line's tallest letters.
    if (lines < 1 || left > line / 4)
        faults << QStringLiteral("%1: shows %2 lines and a cut one (%3 of %4 pixels)").arg(where(area)).arg(lines).arg(left).arg(line);
}

// A scroll bar's arrows take the clicks meant for them: nothing of the view (a caption band, a
// heading) lies over either end of the bar.
void checkScrollBars(const QAbstractScrollArea* area, const QWidget* window, QStringList& faults)
{
    for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        if (!bar->isVisibleTo(window) || bar->rect().isEmpty())
            continue;
        const bool vertical = bar->orientation() == Qt::Vertical;
        const int arrow = vertical ? bar->width() : bar->height();
        const QPoint ends[] = {vertical ? QPoint(bar->width() / 2, arrow / 2) : QPoint(arrow / 2, bar->height() / 2),
                               vertical ? QPoint(bar->width() / 2, bar->height() - 1 - arrow / 2)
                                        : QPoint(bar->width() - 1 - arrow / 2, bar->height() / 2)};
        for (const QPoint& end : ends) {
            const QWidget* hit = window->childAt(bar->mapTo(window, end));
            if (hit != bar && !bar->isAncestorOf(hit)) {
                faults << QStringLiteral("%1: its %2 scroll bar's arrow lies under %3")
                              .arg(where(area), vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"),
                                   hit ? (hit->objectName().isEmpty() ? QString::fromLatin1(hit->metaObject()->className()) : hit->objectName())
                                       : QStringLiteral("nothing"));
                break;
            }
        }
    }
}

// A box that only shows a caption (read-only, without a frame), as the toolbars carry before their
// search combos.
bool isCaptionBox(const QWidget* w)
{
    const auto* box = qobject_cast<const QLineEdit*>(w);
    return box && box->isReadOnly() && !box->hasFrame() && !box->text().isEmpty();
}

// The control a caption stands for when the window declares none: a label's buddy, or the control
// after a caption box on its toolbar.
const QWidget* undeclaredCaptionOf(const QWidget* caption)
{
    if (const auto* label = qobject_cast<const QLabel*>(caption))
        return label->buddy();
    const auto* bar = qobject_cast<const QToolBar*>(caption->parentWidget());
    if (!bar || !isCaptionBox(caption) || bar->orientation() != Qt::Horizontal)
        return nullptr;
    const QWidget* next = nullptr;
    for (const QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != caption && isControl(w) && w->isVisibleTo(bar) && w->x() >= caption->geometry().right() &&
            (!next || w->x() < next->x()))
            next = w;
    return next;
}

// Where a caption's text ends along its line, in the caption's coordinates; none for a caption
// without text.
std::optional<int> captionTextEnd(const QWidget* caption)
{
    QString text;
    QRect room;
    Qt::Alignment align;
    int width = 0;
    if (const auto* label = qobject_cast<const QLabel*>(caption)) {
        if (label->textFormat() == Qt::RichText)
            return std::nullopt;
        text = label->buddy() || label->text().contains(QLatin1Char('&')) ? shownCaption(label->text()) : label->text();
        const int m = label->margin();
        room = label->contentsRect().adjusted(m, m, -m, -m);
        align = label->alignment();
        if (align & Qt::AlignRight)
            room.setRight(room.right() - std::max(0, label->indent()));
        const QFontMetrics fm(label->font());
        if (label->wordWrap())
            width = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text).width();
        else
            for (const QString& line : text.split(QLatin1Char('\n')))
                width = std::max(width, fm.horizontalAdvance(line));
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + std::max(0, label->indent()));
    } else if (const auto* box = qobject_cast<const QLineEdit*>(caption)) {
        text = box->displayText();
        QStyleOptionFrame opt;
        opt.initFrom(box);
        opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
        room = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).marginsRemoved(box->textMargins()).adjusted(2, 0, -2, 0);
        align = QStyle::visualAlignment(box->layoutDirection(), box->alignment());
        width = QFontMetrics(box->font()).horizontalAdvance(text);
    }
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (align & Qt::AlignRight)
        return room.right() + 1;
    if (align & Qt::AlignHCenter)
        return room.left() + (room.width() + width) / 2;
    return room.left() + width;
}

// A caption stands above its control (its left edge over the control's left part, no more than its
// own height above it) or beside it on its line, before it, its text ending within an inch; a
// control of several lines has it above, where its reading starts.
void checkCaptionPlace(const QWidget* caption, const QWidget* control, const QWidget* window, QStringList& faults)
{
    const std::optional<int> textEnd = captionTextEnd(caption);
    if (!textEnd)
        return;
    const QRect c(caption->mapTo(window, QPoint()), caption->size());
    const QRect t(control->mapTo(window, QPoint()), control->size());
    const bool above = c.bottom() <= t.top() + 2 && t.top() - c.bottom() <= c.height() && c.left() >= t.left() - 2 &&
                       c.left() < t.center().x();
    if (above)
        return;
    const bool beside = c.center().y() >= t.top() && c.center().y() <= t.bottom() && c.right() <= t.left() + 2;
    const bool severalLines = qobject_cast<const QAbstractScrollArea*>(control) != nullptr;
    const int gap = t.left() - (c.left() + *textEnd);
    const int inch = twipsToPixels(1440);
    if (!beside)
        faults << QStringLiteral("%1: stands neither above %2 nor beside it on its line (%3, %2 %4)")
                      .arg(where(caption), where(control), size(c), size(t));
    else if (severalLines)
        faults << QStringLiteral("%1: stands beside %2, which shows several lines: its caption stands above it").arg(where(caption), where(control));
    else if (gap > inch)
        faults << QStringLiteral("%1: its text ends %2 pixels before %3 (%4 at most)").arg(where(caption)).arg(gap).arg(where(control)).arg(inch);
}

} // namespace

QString shownCaption(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QStringList layoutFaults(const QWidget* window, const SharesSpace& sharesSpace, const CaptionOf& captionOf)
{
    QStringList faults;
    const auto shares = [&](const QWidget* a, const QWidget* b) {
        return sharesSpace && (sharesSpace(a->objectName(), b->objectName()) || sharesSpace(b->objectName(), a->objectName()));
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisibleTo(window) || w->isWindow())
            continue;
        // Inside the controls of an item view (editors, cell buttons) the view decides.
        if (insideView(w, window))
            continue;
        const QWidget* parent = w->parentWidget();
        if (!scrolls(parent) && !parent->rect().contains(w->geometry())) {
            faults << QStringLiteral("%1: lies outside %2 (%3 in %4x%5)")
                          .arg(where(w), parent == window ? QStringLiteral("the window") : where(parent), size(w->geometry()))
                          .arg(parent->width())
                          .arg(parent->height());
            continue;
        }
        // Under a sibling: a click at its middle reaches another control.
        if (!w->testAttribute(Qt::WA_TransparentForMouseEvents) && !w->rect().isEmpty()) {
            const QWidget* hit = controlOf(window->childAt(w->mapTo(window, w->rect().center())));
            if (hit && hit != w && !w->isAncestorOf(hit) && !hit->isAncestorOf(w) && !shares(w, hit))
                faults << QStringLiteral("%1: lies under %2").arg(where(w), where(hit));
        }
        // Overlapping a later sibling anywhere (more than a shared border).
        if (parent) {
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
                const auto* other = qobject_cast<const QWidget*>(siblings.at(i));
                if (!other || !isControl(other) || !other->isVisibleTo(window) || other->isWindow() || shares(w, other))
                    continue;
                const QRect both = w->geometry().intersected(other->geometry());
                if (both.width() > 2 && both.height() > 2 && !faults.contains(QStringLiteral("%1: lies under %2").arg(where(w), where(other))))
                    faults << QStringLiteral("%1: lies under %2").arg(where(w), where(other));
            }
        }
        checkCaption(w, faults);
        checkFrameLine(w, faults);
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            checkComboText(combo, faults);
        if (qobject_cast<const QToolBar*>(w)) {
            const auto* more = w->findChild<const QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
            if (more && more->isVisibleTo(window))
                faults << QStringLiteral("%1: folds buttons behind its arrow (%2 wide)").arg(where(w)).arg(w->width());
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            checkGrid(view, faults);
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
            checkScrollBars(area, window, faults);
            checkBoxLines(area, faults);
        }
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w))
            checkTabs(tabs, faults);
    }
    // Captions beside or above the controls they stand for.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisibleTo(window) || w->isWindow() || insideView(w, window))
            continue;
        const QWidget* control = captionOf ? captionOf(w) : nullptr;
        if (!control)
            control = undeclaredCaptionOf(w);
        if (control && control != w && control->isVisibleTo(window))
            checkCaptionPlace(w, control, window, faults);
    }
    // Boxes, the unnamed ones inside combos too, under the name of the control they belong to.
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        const QWidget* control = controlOf(edit);
        if (const auto* combo = qobject_cast<const DataCombo*>(edit->parentWidget()))
            control = combo; // its box goes by the combo's name
        if (!control || control == window || !edit->isVisibleTo(window) || insideView(edit, window))
            continue;
        checkBoxText(edit, control, faults);
    }
    return faults;
}

QStringList gridColumnFaults(const QWidget* window)
{
    QStringList faults;
    for (const QTableView* table : window->findChildren<QTableView*>()) {
        if (!isControl(table) || !table->isVisibleTo(window) || !table->model() || insideView(table, window))
            continue;
        const int top = table->rowAt(0);
        if (top >= 0 && table->viewport()->height() >= table->rowHeight(top))
            checkGridColumns(table, faults);
    }
    return faults;
}

QStringList gridsShowingRows(const QWidget* window)
{
    QStringList names;
    for (const QTableView* table : window->findChildren<QTableView*>()) {
        if (!isControl(table) || !table->isVisibleTo(window) || !table->model())
            continue;
        const int top = table->rowAt(0);
        if (top >= 0 && table->viewport()->height() >= table->rowHeight(top))
            names << table->objectName();
    }
    return names;
}

} // namespace platform::ui
