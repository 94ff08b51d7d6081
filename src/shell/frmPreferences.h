#pragma once

#include "foundation/ShellDialog.h"

class QLineEdit;
class QPushButton;

namespace zefra {

// The two expiry-warning periods of the application database (months before a qualification's or
// a task book's expiration date from which it is shown as a warning).
class frmPreferences : public ShellDialog {
    Q_OBJECT
public:
    explicit frmPreferences(QWidget* parent = nullptr);

    QLineEdit* txtMonthsQualWarning = nullptr;
    QLineEdit* txtMonthsTasWarning = nullptr;
    QPushButton* cmdPreference[2] = {};

protected:
    bool load() override;
    void firstActivation() override;
    // Each activation reads the stored values again (not a return from another program).
    void activated() override { mFill(); }
    void keyPressEvent(QKeyEvent* event) override;
    void cancelRequested() override;

private:
    void mFill();
    void mAccept();
};

} // namespace zefra
