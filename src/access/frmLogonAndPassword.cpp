/*
 * Runs the log-on dialog, which doubles as the change-password dialog. The caller's id, password
 * and mode are set before the dialog is shown and read at its first activation; OK then goes to
 * the log-on or the password change according to the mode. A log-on with a valid but empty
 * password switches the same window into change mode instead of finishing. Success and cancel both
 * hide the window, and the outcome stays in mbSuccessfull, User_Id and PassWord for the caller to
 * read.
 */
#include "access/frmLogonAndPassword.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modAccessSecurity.h"
#include "foundation/modRegistry.h"
#include "platform/runtime/Twips.h"
#include "platform/security/ProcessProtection.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"

#include <algorithm>

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zefra {

namespace ui = platform::ui;

namespace {

// Both the limit of the password boxes and the width to which a supplied password is padded for
// display.
constexpr int kPasswordLength = 14;
// These measures are in twips and become pixels only when widgets are placed or sized.
constexpr int kClientWidth = 5940;
constexpr int kLogonHeight = 1080;
constexpr int kLabelLeft = 150;
constexpr int kLabelWidth = 1560;
constexpr int kBoxLeft = 1815;

const QString kDefinedTail = QStringLiteral("If this problem persists, contact the Zefra Manager/System Administrator.");

QLineEdit* mTextBox(QWidget* parent, const char* name, int top, int maxLength, bool password)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    if (password)
        box->setEchoMode(QLineEdit::Password);
    ShellDialog::placeTwips(box, kBoxLeft, top, 2325, 315);
    return box;
}

} // namespace

frmLogonAndPassword::frmLogonAndPassword(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmLogonAndPassword"));
    setWindowTitle(QStringLiteral("Login"));
    platform::ui::setDialogFrame(this, true, true);
    // The index order is not the order on screen: label 2 (verify) stands at 1545, below label 3
    // (new) at 1125. The buddies set further down follow the same pairing, so the captions, tops
    // and buddies must change together.
    const char* captions[4] = {"&User Id:", "&Current Password:", "&Verify New Password:", "&New Password:"};
    const int tops[4] = {165, 585, 1545, 1125};
    for (int i = 0; i < 4; ++i) {
        lblLabels[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
        lblLabels[i]->setProperty("Index", i);
        lblLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(lblLabels[i], kLabelLeft, tops[i], kLabelWidth, 285);
    }
    txtUser_Id = mTextBox(this, "txtUser_Id", 150, 20, false);
    txtCurrentPassword = mTextBox(this, "txtCurrentPassword", 570, kPasswordLength, true);
    txtNewPassword = mTextBox(this, "txtNewPassword", 1110, kPasswordLength, true);
    txtVerifyNewPassword = mTextBox(this, "txtVerifyNewPassword", 1530, kPasswordLength, true);
    lblLabels[0]->setBuddy(txtUser_Id);
    lblLabels[1]->setBuddy(txtCurrentPassword);
    lblLabels[2]->setBuddy(txtVerifyNewPassword);
    lblLabels[3]->setBuddy(txtNewPassword);
    // Keeps the two boxes out of the tab order until the change-password mode gives them
    // StrongFocus.
    txtNewPassword->setFocusPolicy(Qt::ClickFocus);
    txtVerifyNewPassword->setFocusPolicy(Qt::ClickFocus);
    // The log-on shows two rows; the new-password rows come with the change-password mode.
    mNewPasswordRows_Show(false);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    placeTwips(cmdOK, 4500, 150, 1140, 300);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    placeTwips(cmdCancel, 4500, 570, 1140, 300);
    setFixedSize(platform::twipsToPixels(kClientWidth), platform::twipsToPixels(kLogonHeight));

    for (QLineEdit* box : {txtUser_Id, txtCurrentPassword, txtNewPassword, txtVerifyNewPassword})
        box->installEventFilter(this);
    // In change mode this handler must stay silent, because there OK depends on the two
    // new-password boxes alone.
    connect(txtUser_Id, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!ChangePasswordMode)
            cmdOK->setEnabled(!text.isEmpty());
    });
    // A refused log-on disables OK; typing another password enables it again, provided there is an
    // id to go with it.
    connect(txtCurrentPassword, &QLineEdit::textChanged, this, [this] {
        if (!ChangePasswordMode && !txtUser_Id->text().isEmpty())
            cmdOK->setEnabled(true);
    });
    connect(txtNewPassword, &QLineEdit::textChanged, this, [this] { mNewPasswordChanged(txtNewPassword); });
    connect(txtVerifyNewPassword, &QLineEdit::textChanged, this, [this] { mNewPasswordChanged(txtVerifyNewPassword); });
    connect(cmdOK, &QPushButton::clicked, this, &frmLogonAndPassword::mOK);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogonAndPassword::cancelRequested);
    setKeyPreview();
}

// The typed passwords go with the dialog; PassWord was handed out as a copy of its own.
frmLogonAndPassword::~frmLogonAndPassword()
{
    for (QLineEdit* box : {txtCurrentPassword, txtNewPassword, txtVerifyNewPassword}) {
        QString typed = box->text(); // shares the box's buffer
        platform::security::wipe(typed);
        box->clear();
    }
}

namespace {

// A password that outlives the dialog gets a buffer of its own, since the boxes' are wiped.
QString mOwnCopy(const QString& text) { return QString(text.constData(), text.size()); }

} // namespace

void frmLogonAndPassword::firstActivation() { mLoad(); }

void frmLogonAndPassword::mLoad()
{
    gCenterForm(this);
    // Remembered now because an empty password at log-on later sets ChangePasswordMode. This flag
    // stays true through that forced change, and it selects the own-password routine and the
    // setting of gsLogon_User_Id.
    mbOpenedForLogon = !ChangePasswordMode;
    if (ChangePasswordMode) {
        setWindowTitle(ui::applicationTitle() + QStringLiteral(" Change Password"));
        mMorphToChangePasswordMode();
        // The padding shows 14 masked characters for a shorter password; the real length is kept
        // for taking the padding off again.
        txtCurrentPassword->setText(msFmtCurrentPassword_Pad(PassWord.toString()));
    } else {
        setWindowTitle(ui::applicationTitle() + u' ' + QStringLiteral("Login"));
    }
    // An invalid User_Id means the caller gave none, and the last id from the settings is offered.
    // A valid but empty one is taken as given.
    if (!User_Id.isValid()) {
        QVariant last;
        txtUser_Id->setText(gbSetting_Read(QString(), QStringLiteral("LastUser_Id"), last) ? last.toString() : QString());
    } else {
        txtUser_Id->setText(User_Id.toString());
    }
    (ChangePasswordMode ? txtNewPassword : txtUser_Id->text().isEmpty() ? txtUser_Id : txtCurrentPassword)->setFocus();
}

// Reached from the first load in change mode and from a log-on with an empty password. The id and
// current password are locked as they stand, and OK stays disabled until the new passwords agree.
void frmLogonAndPassword::mMorphToChangePasswordMode()
{
    txtUser_Id->setEnabled(false);
    txtCurrentPassword->setEnabled(false);
    cmdOK->setEnabled(false);
    // The top of the lowest box, its height and a bottom margin of 150 twips, 1995 in all.
    setFixedSize(width(), platform::twipsToPixels(1530 + 315 + 150));
    mNewPasswordRows_Show(true);
    if (isVisible())
        txtNewPassword->setFocus();
    txtNewPassword->setFocusPolicy(Qt::StrongFocus);
    txtVerifyNewPassword->setFocusPolicy(Qt::StrongFocus);
}

// Right-aligned against its box: a caption the font draws wider grows to the left, and when the
// margin is not enough the boxes move right (there is room before the buttons). Again when the
// rows are shown, the font being the shown window's by then.
void frmLogonAndPassword::mLabels_Fit()
{
    const int gap = platform::twipsToPixels(kBoxLeft - kLabelLeft - kLabelWidth);
    // The widest of all four captions sets one common width, hidden rows included, so the boxes
    // stay in one column and need not shift when the rows appear.
    int need = platform::twipsToPixels(kLabelWidth);
    for (QLabel* label : lblLabels) {
        QString caption = label->text();
        caption.remove(u'&');
        need = std::max(need, label->fontMetrics().horizontalAdvance(caption) + 2 * label->margin() + 2 * label->frameWidth());
    }
    // Suppose the twips come to a gap of 7, a label left of 10 and a box left of 121 pixels. A
    // need of 110 keeps the boxes at 121 and moves the labels left to 4. A need of 120 moves the
    // boxes to 127 and the labels to 0. As boxLeft is at least need + gap, the labels' left never
    // goes negative.
    const int boxLeft = std::max(platform::twipsToPixels(kBoxLeft), need + gap);
    for (QLabel* label : lblLabels) {
        const int left = std::min(platform::twipsToPixels(kLabelLeft), boxLeft - gap - need);
        label->setGeometry(left, label->y(), boxLeft - gap - left, label->height());
    }
    for (QLineEdit* box : {txtUser_Id, txtCurrentPassword, txtNewPassword, txtVerifyNewPassword})
        box->move(boxLeft, box->y());
}

void frmLogonAndPassword::mNewPasswordRows_Show(bool show)
{
    for (QWidget* row : std::initializer_list<QWidget*>{lblLabels[2], lblLabels[3], txtNewPassword, txtVerifyNewPassword})
        row->setVisible(show);
    mLabels_Fit();
}

// A password of 5 characters is stored as length 5 and gets 9 asterisks. The length is the only
// record of where the password ends, since it may itself contain asterisks.
QString frmLogonAndPassword::msFmtCurrentPassword_Pad(const QString& sCurrentPassword_UnPad)
{
    miCurrentPassword_Length = static_cast<qint16>(sCurrentPassword_UnPad.size());
    if (sCurrentPassword_UnPad.size() >= kPasswordLength)
        return sCurrentPassword_UnPad;
    return sCurrentPassword_UnPad + QString(kPasswordLength - sCurrentPassword_UnPad.size(), u'*');
}

QString frmLogonAndPassword::msFmtCurrentPassword_UnPad(const QString& sCurrentPassword_Pad) const
{
    if (miCurrentPassword_Length <= 0)
        return QString();
    return sCurrentPassword_Pad.left(miCurrentPassword_Length);
}

void frmLogonAndPassword::mMessage(const QString& text)
{
    ui::msgBox(text, ui::OKOnly | ui::Information, windowTitle());
}

// Neither branch closes the dialog. They report through mbSuccessfull, and without success the
// window stays open for another try; after a log-on that forces a new password, the next OK takes
// the other branch.
void frmLogonAndPassword::mOK()
{
    if (ChangePasswordMode)
        mChangePassword();
    else
        mNormalLogon();
    if (!mbSuccessfull)
        return;
    // Ids that fold alike are one user: from here on the id is spelled as the workgroup has it.
    txtUser_Id->setText(gsUser_StoredName(txtUser_Id->text()));
    User_Id = txtUser_Id->text();
    if (mbOpenedForLogon)
        gsLogon_User_Id = User_Id.toString();
    // Hidden and not closed: WA_DeleteOnClose would destroy the dialog before the caller has read
    // the results.
    hide();
}

void frmLogonAndPassword::mNormalLogon()
{
    const QString user = txtUser_Id->text();
    // Reachable although clearing the id disables OK: the button starts enabled, and a box that is
    // empty from the beginning sends no textChanged.
    if (user.isEmpty()) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("You MUST enter a User Id."), ui::OKOnly | ui::Exclamation, windowTitle());
        cmdOK->setEnabled(false);
        return;
    }
    const QString password = txtCurrentPassword->text();
    bool inUsers = false;
    bool valid = false;
    {
        // The inner scope ends the hourglass and the input blocking before any message box needs
        // an answer.
        const ui::InputBlockingHourglass checking;
        inUsers = gbUser_IsInGroup(QStringLiteral("Users"), user);
        // The password is checked only for members of "Users", so a failed membership gets the
        // message about the id and not the one about the password.
        valid = inUsers && gbUser_Validate(user, password);
    }
    if (!inUsers) {
        // A workgroup file that cannot be read would make every id "not defined": say what is wrong.
        if (const QString problem = gsWorkgroup_Problem(); !problem.isEmpty()) {
            gSound_Beep(1);
            mMessage(problem + gsCrLf(2) + kDefinedTail);
            cmdOK->setEnabled(false);
            return;
        }
        txtUser_Id->setFocus();
        txtUser_Id->selectAll();
        gSound_Beep(1);
        mMessage(QStringLiteral("The 'User Id' you have entered is not defined to this Zefra Workgroup.  Double check "
                                "your entry and try again.  ") +
                 gsCrLf(2) + kDefinedTail);
        // OK stays disabled until an edit of the id or password enables it, so the same refused
        // entry is not simply sent again.
        cmdOK->setEnabled(false);
        return;
    }
    if (!valid) {
        txtCurrentPassword->setFocus();
        txtCurrentPassword->selectAll();
        gSound_Beep(1);
        mMessage(QStringLiteral("The 'Password' you have entered is not valid for this 'User Id'.  Double check your "
                                "entry and try again.  ") +
                 gsCrLf(2) + kDefinedTail);
        cmdOK->setEnabled(false);
        return;
    }
    // Only a password that is both valid and not empty completes the log-on. An empty one has
    // passed validation too, but leads to the forced change below.
    if (!password.isEmpty()) {
        PassWord = mOwnCopy(password);
        mbSuccessfull = true;
        return;
    }
    // Set before the new rows are shown, so that from here the id and password handlers leave OK
    // alone.
    ChangePasswordMode = true;
    gSound_Beep(1);
    mMessage(QStringLiteral("Your must change your 'Password'. "));
    mMorphToChangePasswordMode();
}

void frmLogonAndPassword::mChangePassword()
{
    // The button's state already demands equal, non-empty entries; these two tests hold the same
    // rule for a call that arrives regardless.
    if (txtNewPassword->text().isEmpty())
        return;
    if (txtNewPassword->text() != txtVerifyNewPassword->text()) {
        txtNewPassword->setFocus();
        txtNewPassword->selectAll();
        gSound_Beep(1);
        mMessage(QStringLiteral("The 'New Password' you entered does not match the 'Verify New Password'.") + gsCrLf(2) +
                 QStringLiteral("Double check your entries and try again.  "));
        return;
    }
    // The forced change at log-on is the user's own and never an administrator's setting: it goes
    // through only while the stored password is still the one the user logged on with.
    const auto change = mbOpenedForLogon ? gbUser_ChangeOwnPassword : gbUser_ChangePassword;
    bool changed = false;
    {
        const ui::InputBlockingHourglass checking;
        // A supplied password has its padding cut off first, or the asterisks would be sent as
        // part of it. In the forced change the current box is empty, and so is the result,
        // whatever length was stored.
        changed = change(txtUser_Id->text(), msFmtCurrentPassword_UnPad(txtCurrentPassword->text()), txtNewPassword->text());
    }
    if (changed) {
        // PassWord must carry the new password, because the caller reads it after the dialog has
        // hidden.
        PassWord = mOwnCopy(txtNewPassword->text());
        mbSuccessfull = true;
        return;
    }
    gSound_Beep(1);
    mMessage(QStringLiteral("Unable to change your 'Password'.") + gsCrLf(2) + QStringLiteral("Please try again.  ") +
             gsCrLf(2) + kDefinedTail);
}

// Serves both boxes, so either may be filled first. With "abc" as the new password, OK is disabled
// at "ab" in the other box and enabled at "abc"; two empty boxes are equal but do not count.
void frmLogonAndPassword::mNewPasswordChanged(QLineEdit* changed)
{
    cmdOK->setEnabled(!changed->text().isEmpty() && txtNewPassword->text() == txtVerifyNewPassword->text());
}

// User_Id and PassWord keep what they held before, so a caller must look at mbSuccessfull before
// using them.
void frmLogonAndPassword::cancelRequested()
{
    mbSuccessfull = false;
    hide();
}

bool frmLogonAndPassword::eventFilter(QObject* watched, QEvent* event)
{
    // Selecting is put off to the next turn of the event loop, because the mouse press that brings
    // the focus would otherwise set the cursor and drop the selection. With the box as context,
    // the call lapses if the box is gone by then.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return ShellDialog::eventFilter(watched, event);
}

// The mode, id and password must be set before showModal, since the first activation reads them.
// The returned dialog still exists after OK or cancel; closing it is left to the caller, and that
// deletes it and wipes the typed passwords.
frmLogonAndPassword* gLogonAndPassword_Show(bool changePassword, const QVariant& userId, const QVariant& password)
{
    auto* logon = new frmLogonAndPassword;
    logon->setAttribute(Qt::WA_DeleteOnClose);
    logon->ChangePasswordMode = changePassword;
    logon->User_Id = userId;
    logon->PassWord = password;
    ui::showModal(logon);
    return logon;
}

} // namespace zefra
