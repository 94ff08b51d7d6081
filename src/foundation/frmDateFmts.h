#pragma once

#include "foundation/ShellDialog.h"

#include <QHash>

class QLineEdit;
class QPushButton;

namespace zefra {

// One date shown in the runtime's date formats, each with a description under the mouse. Opened
// from the calendar with the serial number of its date; returns nothing.
class frmDateFmts : public ShellDialog {
    Q_OBJECT
public:
    explicit frmDateFmts(QWidget* parent = nullptr);

    QString psDateSerial; // the date's serial number; group separators allowed

    // The general line of lblDesc.
    static QString generalLine();

    // The value box of a format code ("c", "d", ..., "Short", "medium", "Long", "Serial").
    QLineEdit* box(const QString& name) const;

    QLabel* lblDesc = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void firstActivation() override;
    void cancelRequested() override { unload(); }
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QHash<QObject*, QString> mDescriptions; // controls that set lblDesc, with their text
};

} // namespace zefra
