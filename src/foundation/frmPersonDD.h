#pragma once

#include "foundation/ShellDialog.h"

#include "platform/engine/Database.h"

class QAction;
class QMenuBar;
class QPushButton;

namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

namespace zefra {

// The person picker: one person of the application database from a type-ahead list of display
// names and dashed ids, read through a read-only connection of its own. Loaded once by its caller,
// shown any number of times; gbPersonDD_Canceled tells whether the user left without a pick. With
// the name of the screen it picks for, it lists only the persons that screen's data filter allows.
class frmPersonDD : public ShellDialog {
    Q_OBJECT
public:
    explicit frmPersonDD(QWidget* parent = nullptr, QString dataFilterObject = QString());
    ~frmPersonDD() override;

    QString PID() const { return msPID; }
    void setPID(const QString& value) { msPID = value; }
    QString LName() const { return msLName; }
    void setLName(const QString& value) { msLName = value; }
    QString FName() const { return msFName; }
    void setFName(const QString& value) { msFName = value; }
    QString MI() const { return msMI; }
    void setMI(const QString& value) { msMI = value; }
    QString EMAIL() const { return msEMAIL; }
    void setEMAIL(const QString& value) { msEMAIL = value; }

    QLabel* lblPerson_Id = nullptr;
    platform::ui::DataCombo* SSDBCombo1 = nullptr; // columns "Name" and "ID"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdEXIT = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnu_Refresh = nullptr;

    // The combo's list is open.
    bool listShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void cancelRequested() override;
    void unloading() override;

private:
    void mPersons_Open();
    void mPersons_Close();
    // The list as the combo first shows it: every person, nobody picked.
    void mFillList();
    void mOK();

    platform::engine::Database mdbPersons;
    // The snapshot of persons the list shows and OK checks against.
    platform::ui::DataControl* datPersons = nullptr;
    QString msPID, msLName, msFName, msMI, msEMAIL;
    QString msDataFilterObject;
};

} // namespace zefra
