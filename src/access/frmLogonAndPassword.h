#pragma once

#include "foundation/ShellDialog.h"

#include <QVariant>

class QLineEdit;
class QPushButton;

namespace zefra {

// The one dialog that logs a user on and changes a password. The caller presets ChangePasswordMode,
// User_Id and PassWord (or nothing, for a log-on), shows it modally, reads Successfull, User_Id and
// PassWord, and unloads it. The dialog never ends the program and never writes the registry.
// Opened by window name too (the main window's log-on and password items): its preset and results
// are properties of the same names.
class frmLogonAndPassword : public ShellDialog {
    Q_OBJECT
    Q_PROPERTY(QVariant User_Id MEMBER User_Id)
    Q_PROPERTY(QVariant PassWord MEMBER PassWord)
    Q_PROPERTY(bool ChangePasswordMode MEMBER ChangePasswordMode)
    Q_PROPERTY(bool Successfull READ Successfull)
public:
    explicit frmLogonAndPassword(QWidget* parent = nullptr);
    ~frmLogonAndPassword() override;

    QVariant User_Id;
    QVariant PassWord;
    bool ChangePasswordMode = false;
    bool Successfull() const { return mbSuccessfull; }

    QLabel* lblLabels[4] = {};
    QLineEdit* txtUser_Id = nullptr;
    QLineEdit* txtCurrentPassword = nullptr;
    QLineEdit* txtNewPassword = nullptr;
    QLineEdit* txtVerifyNewPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The shown current password: filled with "*" to 14 characters, and the fill taken off again.
    QString msFmtCurrentPassword_Pad(const QString& sCurrentPassword_UnPad);
    QString msFmtCurrentPassword_UnPad(const QString& sCurrentPassword_Pad) const;

protected:
    void firstActivation() override;
    void cancelRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mLoad();
    void mOK();
    void mNormalLogon();
    void mChangePassword();
    void mMorphToChangePasswordMode();
    void mNewPasswordRows_Show(bool show);
    void mLabels_Fit();
    void mNewPasswordChanged(QLineEdit* changed);
    void mMessage(const QString& text);

    bool mbSuccessfull = false;
    bool mbOpenedForLogon = true;
    qint16 miCurrentPassword_Length = 0;
};

// A fresh dialog, preset by the caller (nothing for a log-on), shown modally; the caller reads it
// and unloads it.
frmLogonAndPassword* gLogonAndPassword_Show(bool changePassword = false, const QVariant& userId = QVariant(),
                                            const QVariant& password = QVariant());

} // namespace zefra
