#pragma once

#include <QTableWidget>

#include <functional>

class QLabel;

namespace platform::ui {

// A grid's caption bar: a raised panel across the top of the grid, above its headings, as the grid
// control drew its caption. Made once per grid; hidden while the caption is empty.
QLabel* gridCaptionBar(QTableView* grid, QLabel* bar, const QString& caption);
// Lays the bar out once the view has placed its headings; called from the view's updateGeometries.
// setTopMargin gives the viewport that top margin (setViewportMargins is protected), leaving it
// alone when it already has it.
void placeGridCaptionBar(QTableView* grid, QLabel* bar, const std::function<void(int top)>& setTopMargin);

// A table widget with a caption bar.
class CaptionedTable : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    QString caption() const { return mCaption; }
    void setCaption(const QString& caption);

protected:
    void updateGeometries() override;

private:
    QString mCaption;
    QLabel* mCaptionBar = nullptr;
};

} // namespace platform::ui
