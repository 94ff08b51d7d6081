#pragma once

#include <QLabel>

namespace platform::ui {

// A one-line label that shows a path: whole where it fits, else with its middle left out ("…"),
// the first folders and the file or last folder kept; the whole path is always its tooltip. Its
// text is the whole path, so what reads it (and the layout check, which passes it) sees the path.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);
    void setPath(const QString& path);
    // The text as drawn at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform::ui
