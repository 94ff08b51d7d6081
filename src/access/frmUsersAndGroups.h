#pragma once

#include "foundation/ShellDialog.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace platform::engine {
class RaisedError;
}
namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

namespace zefra {

// The administrator's screen for the workgroup users: create and delete users, change or clear a
// password, move a user in and out of the application groups, and link a user to the person whose
// records the "Self" data filter shows. Every command writes at once; nothing is saved on closing.
// Users and groups the application database excludes are never listed or offered.
class frmUsersAndGroups : public ShellDialog {
    Q_OBJECT
public:
    explicit frmUsersAndGroups(QWidget* parent = nullptr);

    // One of the lists of the load could not be read: the screen cannot be used and is not shown.
    bool loadFailed() const { return mbLoadFailed; }

    QGroupBox* fraUser = nullptr;
    QComboBox* cboUser = nullptr;
    QPushButton* cmdUser_New = nullptr;
    QPushButton* cmdUser_Delete = nullptr;
    QPushButton* cmdUser_ChangePassword = nullptr;
    QPushButton* cmdUser_ClearPassword = nullptr;
    QGroupBox* fraGroupMembership = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* lstGroups_Available = nullptr;
    QPushButton* cmdGroup_Add = nullptr;
    QPushButton* cmdGroup_Remove = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstGroups_MemberOf = nullptr;
    QGroupBox* fraPerson = nullptr;
    QLabel* lblPerson = nullptr;
    platform::ui::DataCombo* cbosPerson = nullptr;
    QPushButton* cmdUser_PersonAssociate = nullptr;
    QPushButton* cmdUser_PersonDisAssociate = nullptr;
    platform::ui::DataControl* datPerson = nullptr;

protected:
    // Reads the lists (false when one cannot be read: the screen is not shown), the users with the
    // first one chosen, and the person list.
    bool load() override;
    void firstActivation() override;
    // Escape leaves the screen open; the close box closes it.
    void reject() override {}

private:
    bool mbPopulate_cboUser(bool vbBypassListindex);
    bool mbGroupIsExcluded(const QString& vsGroup) const;
    bool mbPopulate_lstGroups();
    void mPrep_AllOtherBasedOn_User(bool vbUserExists);
    void mPrep_cmdUser_PersonAssociate_State(bool vbEnable);
    // "RO": every button that writes stays disabled, whatever the chosen user allows.
    void mLockWrites_IfReadOnly();
    QString msObtain_User_Person(const QString& vsUser);
    bool mb_cboUser_IsValid(const QString& vsMsg_Title, int& riUserInList);
    void mChangePassword(const QString& vsUser_Id, const QString& vsPassword);

    void cboUser_Change();
    void cboUser_Click();
    void mChooseUser(int index);
    void cmdUser_New_Click();
    void cmdUser_Delete_Click();
    void cmdUser_ChangePassword_Click();
    void cmdUser_ClearPassword_Click();
    void cmdGroup_Add_Click();
    void cmdGroup_Remove_Click();
    void mGroup_Change(bool add);
    void cmdUser_PersonAssociate_Click();
    void cmdUser_PersonDisAssociate_Click();

    // Writes link rows once the user may: an engine error in the command's box, no row written in a
    // notice with the failure text; true when rows were written.
    bool mbLinkRows_Write(const QString& vsOperation, const QString& vsFailed,
                          const std::function<int()>& write);
    // The person id of the row the person combo shows, or "" when its text names no person.
    QString msChosenPerson_Id() const;
    // Refuses (the standard error box, engine error 3033) when the logged-on user may not run the
    // operation now; vsProcedure names the command for the box's title.
    bool mbRefused(const QString& vsOperation, const QString& vsProcedure);
    // Refuses (authorization, then its reason, each in the command's error box) a delete of
    // the user (vsGroup empty) or a removal from vsGroup that would leave no account able to log on
    // and administer Users and Groups with full permission. True when the change may be made.
    bool mbAdministrator_Kept(const QString& vsOperation, const QString& vsUser, const QString& vsGroup);
    void mRequireAuthorized(const QString& vsOperation);
    // The text a failed delete (vsGroup empty), group add or group removal opens its error box with.
    static QString msFailed(const QString& vsUser, const QString& vsGroup, bool vbAdd);
    // A command's error, a refusal too: the command's own box, the failing step's text, then the
    // engine's number and description.
    void mCommandError(const platform::engine::RaisedError& e, const QString& vsOperation, const QString& vsWhat);
    void mErrorBox(const QString& text, const QString& vsOperation);
    void mNotice(const QString& text, const QString& vsOperation);
    bool mbQuestion(const QString& text, const QString& vsOperation);
    // Refused, or the question answered No: false. The refusal comes before anything is asked.
    bool mbAllowedAndConfirmed(const QString& vsAuthorization, const QString& vsProcedure, const QString& vsQuestion,
                               const QString& vsOperation);
    QString msSource(const QString& vsProcedure) const;

    QStringList maAGO_Groups;
    QStringList maExcluded_Users;
    QStringList maExcluded_Groups;
    bool mbPersonLink_Allowed = false;
    bool mbLoadFailed = false;
    bool mbFilling = false;
};

} // namespace zefra
