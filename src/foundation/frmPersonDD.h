#pragma once

#include "foundation/ShellDialog.h"

#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/TypeAhead.h"

class QAction;
class QComboBox;
class QCompleter;
class QMenuBar;
class QPushButton;
class QStandardItemModel;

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
    QComboBox* SSDBCombo1 = nullptr; // columns "Name" and "ID"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdEXIT = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnu_Refresh = nullptr;

    // The combo's list, or its type-ahead popup, is open.
    bool listShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void cancelRequested() override;
    void unloading() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mPersons_Open();
    void mPersons_Close();
    void mFillList();
    // The type-ahead rule on the typed text: the open list stands on the first name it begins.
    void mFollowTyped();
    // Enter in the open list: the row the rule takes becomes the pick (none: the list only closes).
    void mTakeTyped();
    int mCurrentRow() const;
    void mOK();

    platform::engine::Database mdbPersons;
    platform::engine::Recordset mrsPersons;
    QStandardItemModel* mModel = nullptr;
    QCompleter* mCompleter = nullptr;
    QStringList mNames; // the listed display names, in the list's order
    platform::ui::TypeAhead mTypeAhead;
    QString msPID, msLName, msFName, msMI, msEMAIL;
    QString msDataFilterObject;
};

} // namespace zefra
