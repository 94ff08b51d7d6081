/*
 * Takes an export file into the application database, from browsing for it to the closing message.
 * mSelect leads: it turns away read-only users and unsuitable files, then calls mImport_Perform,
 * which backs the database up, asks for a unit when the file is an individual export, and merges.
 * The two methods talk through members and globals and not through a return value: the failed
 * flag, the count of refused rows, the kind of export and the chosen unit. A failed merge also
 * leaves a mark that stops later attempts in this window from replacing its backup.
 */
#include "exchange/frmImport.h"

#include "exchange/ExchangeState.h"
#include "exchange/ExchangeSchema.h"
#include "exchange/ImportMerge.h"
#include "exchange/frmExpOrgSel.h"
#include "foundation/AppDatabase.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/WorkFiles.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {
const QString kZefra = QStringLiteral("Zefra");
} // namespace

frmImport::frmImport(QWidget* parent) : ShellDialog(ScreenGuard::object(QStringLiteral("frmImpExp")), parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Zefra Data"));
    setClientTwips(7560, 4800);
    lblFilePath = new platform::ui::PathLabel(this);
    lblFilePath->setObjectName(QStringLiteral("lblFilePath"));
    placeTwips(lblFilePath, 3480, 120, 3960, 285);
    dirDirectories = new DirListBox(this);
    dirDirectories->setObjectName(QStringLiteral("dirDirectories"));
    placeTwips(dirDirectories, 120, 480, 3240, 2880);
    filFiles = new FileListBox(this);
    filFiles->setObjectName(QStringLiteral("filFiles"));
    placeTwips(filFiles, 3480, 480, 3960, 2880);
    cmdSelect = new QPushButton(QStringLiteral("&Select Import File and Begin Update"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setEnabled(false);
    placeTwips(cmdSelect, 120, 3540, 3540, 495);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel and Return to Main Zefra Menu"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 3780, 3540, 3660, 495);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    lblStatus = new QLabel(StatusBar1);
    lblStatus->setObjectName(QStringLiteral("Panel1"));
    StatusBar1->addWidget(lblStatus, 1);
    // How far a long step has come, beside the step's own words.
    lblCount = new QLabel(StatusBar1);
    lblCount->setObjectName(QStringLiteral("Panel2"));
    StatusBar1->addPermanentWidget(lblCount);
    placeTwips(StatusBar1, 0, 4320, 7560, 480);

    // A new folder travels on through signals: the directory list sets the path of the file list,
    // whose own pathChanged then updates the label and the button.
    connect(dirDirectories, &DirListBox::pathChanged, this, [this](const QString& path) {
        filFiles->setPath(path);
        dirDirectories->setToolTip(path);
        filFiles->setToolTip(QStringLiteral("No file(s) selected"));
    });
    // The button goes off with each change of folder, because a file picked in the former folder
    // is no longer the choice.
    connect(filFiles, &FileListBox::pathChanged, this, [this] {
        lblFilePath->setPath(filFiles->path());
        cmdSelect->setEnabled(false);
    });
    connect(filFiles, &QListWidget::itemClicked, this, [this] {
        const QString name = filFiles->selectedName();
        cmdSelect->setEnabled(!name.isEmpty());
        filFiles->setToolTip(name.isEmpty() ? QStringLiteral("No file(s) selected") : QDir(filFiles->path()).filePath(name));
    });
    // A double-click goes straight to mSelect without regard to the button's state, so mSelect has
    // to check the selection itself.
    connect(filFiles, &QListWidget::itemDoubleClicked, this, &frmImport::mSelect);
    connect(cmdSelect, &QPushButton::clicked, this, &frmImport::mSelect);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // Export files usually arrive beside the database.
    dirDirectories->setPath(gsApplicationMdb_Dir.isEmpty() ? QDir::currentPath() : gsApplicationMdb_Dir);
    filFiles->setToolTip(QStringLiteral("No file(s) selected"));
    // Select starts enabled: pressed before a file is chosen, it asks for one.
    cmdSelect->setEnabled(true);
    gCenterForm(this);
}

// Makes the callback through which a LongJob shows its progress in the right-hand label. The unit
// word is copied into it, but the window is held by pointer, so the callback must not outlive the
// window.
platform::ui::LongJob::Show frmImport::mCounter(const QString& unit)
{
    return [this, unit](qint64 done, qint64 total) { lblCount->setText(ui::gsProgress_Text(done, total, unit)); };
}

// An empty text clears the line. The local LongJob looks unused but does its work just by being
// created and destroyed; without it the words might not be painted before a long step begins.
void frmImport::mStatus(const QString& text)
{
    lblStatus->setText(text);
    // The words reach the screen; a click made meanwhile is dropped, as during the steps themselves.
    ui::LongJob show;
}

// The checks run from cheap to costly, and each one that fails returns before the database is
// touched: access rights, a chosen name, the file itself, then whether the merge would accept it.
void frmImport::mSelect()
{
    // Read-only users may look but not change the database.
    if (mbAGO_ReadOnly()) {
        ui::msgBox(QStringLiteral("You have read-only access to Export/Import: you cannot import data."),
                   ui::OKOnly | ui::Information, kZefra);
        return;
    }
    mStatus(QStringLiteral("Verifying your selection..."));
    const QString name = filFiles->selectedName();
    if (name.isEmpty()) {
        ui::msgBox(QStringLiteral("Please select the correct file or Cancel."), ui::OKOnly | ui::Information, kZefra);
        return;
    }
    const QString file = QDir(filFiles->path()).filePath(name);
    exchange::ExportFileCheck check;
    QString refusal;
    {
        // The inner block ends the job before a message box opens, because clicks are dropped
        // while a LongJob lives. The callback gives it a turn during the reading of the file.
        ui::LongJob job;
        check = exchange::gImport_CheckFile(file, [&job] { job.turn(); });
        // A file the merge would stop on is refused before the backup, in plain words.
        if (check.ok)
            refusal = exchange::gsImport_FileRefusal(gdbApplication, file, check.individual);
    }
    if (!check.ok) {
        // The status line is cleared except for messages with this opening, which leave its words
        // standing. The choice hangs on the message text, so rewording that message where it is
        // made changes what happens here.
        if (!check.message.startsWith(u"This is not an"))
            mStatus(QString());
        ui::msgBox(check.message, ui::OKOnly | ui::Information, kZefra);
        return;
    }
    if (!refusal.isEmpty()) {
        mStatus(QString());
        ui::msgBox(refusal, ui::OKOnly | ui::Information, kZefra);
        return;
    }
    mStatus(QStringLiteral("Now making a backup of your database..."));
    mImport_Perform(file);
    mStatus(QString());
    // Both cases end without a success box and leave the window open for another try. A failure
    // has already been reported, and an individual export without a state means that no unit was
    // chosen. The selection is looked at only for individual exports, because a regular import
    // never asks for it and may find an older value there.
    if (mbImport_Failed || (gbImport_IndividualExport && gaExport_OrgSelection[0].isEmpty()))
        return;
    // Rows refused by the merge are no success: the box says how many and where their reasons are.
    const exchange::ImportEndMessage end = exchange::gImport_EndMessage(miImport_Refused, file);
    // The window closes after a merge with refused rows too; they only change the text and the
    // icon.
    ui::msgBox(end.text, ui::OKOnly | (end.rowsRefused ? ui::Exclamation : ui::Information), kZefra);
    unload();
}

// Backs up, finds the kind of export, asks for the unit if need be, and merges, in that order, so
// the database is copied before a row changes. The outcome is left in mbImport_Failed and
// miImport_Refused. Leaving the unit screen without a choice does not count as a failure; mSelect
// recognises it by the empty selection.
void frmImport::mImport_Perform(const QString& file)
{
    // Every attempt starts without the failure or the refusals of the one before.
    mbImport_Failed = false;
    miImport_Refused = 0;
    // The backup goes to the database folder or, when that is not set, to the folder of the
    // database file: for /data/a.db it is placed in /data.
    const QString backup = QDir(gsApplicationMdb_Dir.isEmpty() ? QFileInfo(gsApplicationMdb).path() : gsApplicationMdb_Dir)
                               .filePath(kImport_BackupName);
    // After a failed merge the backup taken before it is kept: no new one is made, nor announced.
    const bool backingUp = !mbBackupKept;
    try {
        if (backingUp) {
            ui::LongJob job(mCounter(QStringLiteral("bytes")));
            // The guard clears the count on the way out of the block, also when the backup raises
            // an error, so no stale number stays beside the next status text.
            const auto finish = qScopeGuard([this] { lblCount->clear(); });
            exchange::gImport_Backup(gdbApplication, backup, [&job](qint64 done, qint64 total) { job.step(done, total); });
        }
    } catch (const eng::RaisedError& e) {
        mStatus(QString());
        // Only this error number is put down to other users of the database; every other one is
        // shown with its own number and description.
        if (e.number() == eng::err::PermissionDenied)
            ui::msgBox(QStringLiteral("There are other people using the database. Please ask them to leave the Zefra "
                                      "software until the Import function is complete."),
                       ui::OKOnly | ui::Information, kZefra);
        else
            ui::msgBox(exchange::gsExchange_ErrorText(e.number(), e.description()), ui::OKOnly);
        // mbBackupKept is left alone here, so the next attempt tries to make a backup again.
        mbImport_Failed = true;
        return;
    }
    if (backingUp) {
        mStatus(QString());
        ui::msgBox(QStringLiteral("A backup of your database before the Import process begins has just completed. This is a "
                                  "safety precaution in case something goes wrong. We do not expect problems. However, if a "
                                  "problem occurs you can manually restore the original database. Please ask for help if you "
                                  "are unsure on how to restore the database if a problem occurs.") +
                   QStringLiteral("\n\n   The backup file is named: ") + backup,
                   ui::OKOnly | ui::Information, kZefra);
    }
    mStatus(QStringLiteral("Determining if Import database was a Regular or Individual export..."));
    {
        ui::LongJob job;
        // The file was read through when it was chosen: only its table names now.
        gbImport_IndividualExport =
            exchange::gImport_CheckFile(file, [&job] { job.turn(); }, exchange::FileCheck::NamesOnly).individual;
    }
    // Stays empty for a regular export, yet is passed to the merge in both cases.
    exchange::OrgUnit unit;
    if (gbImport_IndividualExport) {
        mStatus(QStringLiteral("Loading form to select State NWCG and Org levels..."));
        auto* unitScreen = new frmExpOrgSel;
        // The screen deletes itself when it closes, so unitScreen must not be used after
        // showModal. That is why the answer is read from the global array and not from the screen.
        unitScreen->setAttribute(Qt::WA_DeleteOnClose);
        ui::showModal(unitScreen, this);
        // Ends the attempt before the merge. The backup just made is not marked as kept, so the
        // next attempt makes a new one.
        if (gaExport_OrgSelection[0].isEmpty())
            return;
        // Entry 0 holds the state and entries 1 to 4 the organisation levels in order. All four
        // are appended, empty ones included, so a level's place in the list tells which it is.
        unit.state = gaExport_OrgSelection[0];
        for (int n = 1; n <= 4; ++n)
            unit.levels.append(gaExport_OrgSelection[n]);
        // The merge gives the imported persons this unit as it takes them in.
        mStatus(QStringLiteral("Updating State NWCG and Org Level data..."));
        mStatus(QStringLiteral("Now updating your Zefra database with data from an Individual Export..."));
    } else {
        mStatus(QStringLiteral("Now updating your Zefra database with data from a Regular Export..."));
    }
    exchange::ImportResult result;
    {
        // Nothing can be clicked while the merge runs (Cancel would unload the screen under it).
        ui::LongJob job(mCounter(QStringLiteral("rows")));
        const auto finish = qScopeGuard([this] { lblCount->clear(); });
        result = exchange::gImport_Merge(gdbApplication, file, gbImport_IndividualExport, unit,
                                         [&job](qint64 rows, qint64 total) { job.step(rows, total); });
    }
    // The count is set to zero after a failure, so a refused-row figure only ever belongs to a
    // merge that ran to its end.
    miImport_Refused = result.failed ? 0 : result.refused;
    if (result.failed) {
        mStatus(QString());
        ui::msgBox(result.message, ui::OKOnly);
        mbImport_Failed = true;
        // Nothing in this class sets the flag back, so it holds for the life of the window: each
        // later attempt here goes without a new backup.
        mbBackupKept = true;
    }
}

} // namespace zefra
