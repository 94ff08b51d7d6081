/*
 * Lets the user pick a file by drive, folder and name. Control runs in one direction through
 * signals: the drive list sets the folder list, the folder list sets the file list, and the file
 * list updates the path label, the tool tips and the Select button. The caller sets the title,
 * pattern and start folder before Display(), because they are applied at the first activation.
 * Select and Cancel merely hide the dialog, so the SelectedFile_ fields can still be read before
 * Done() unloads it.
 */
#include "foundation/frmSelectFileWithNetworkOption.h"

#include "foundation/FormHelpers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "foundation/PickerRules.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QStorageInfo>

namespace zefra {

namespace {

const QString kNoFileSelected = QStringLiteral("No file(s) selected");

} // namespace

// With a volume mounted at /mnt/data, the path /mnt/data/x gives /mnt/data. A path for which no
// valid volume is found gives "/".
QString gsVolumeRoot(const QString& path)
{
    const QStorageInfo volume(path);
    return volume.isValid() ? volume.rootPath() : QStringLiteral("/");
}

QStringList gaMountedVolumes()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    // The volume of the current folder is added even if the loop passed it over, since the dialog
    // preselects that root. Sorting comes afterwards so that it falls into its place.
    const QString current = gsVolumeRoot(QDir::currentPath());
    if (!roots.contains(current))
        roots << current;
    roots.removeDuplicates();
    roots.sort();
    return roots;
}

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent)
{
    // The full path travels in the item's user data, because the visible text is indented and
    // holds only the folder's own name.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setPath(item->data(Qt::UserRole).toString()); });
}

// Rebuilds the list around a folder. For /srv/data the rows are "/", "srv" indented by 2 and
// "data" by 4 blanks; level is then 3, so the subfolders are indented by 6.
void DirListBox::setPath(const QString& path)
{
    // Made absolute and cleaned first, so that /srv/data/ and /srv/data compare as equal. A path
    // that is no folder, or the folder already shown, changes nothing and emits no signal.
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (!QFileInfo(folder).isDir() || folder == msPath)
        return;
    msPath = folder;
    clear();
    // The way down from the root, then the subfolders.
    QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString walked = QStringLiteral("/");
    auto add = [this](const QString& text, const QString& full, int level) {
        auto* item = new QListWidgetItem(QString(level * 2, u' ') + text, this);
        item->setData(Qt::UserRole, full);
        return item;
    };
    add(QStringLiteral("/"), walked, 0);
    int level = 1;
    for (const QString& part : parts) {
        walked = QDir::cleanPath(walked + u'/' + part);
        add(part, walked, level++);
    }
    // Must come before the subfolders are added: at this point the last row is the folder itself.
    setCurrentRow(count() - 1);
    const QStringList subfolders = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subfolders)
        add(sub, QDir::cleanPath(folder + u'/' + sub), level);
    emit pathChanged(msPath);
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

// Rereads the folder even when the path is unchanged. The signal follows the refill, so its
// receivers find the new list.
void FileListBox::setPath(const QString& path)
{
    msPath = path;
    mRefresh();
    emit pathChanged();
}

void FileListBox::setPattern(const QString& pattern)
{
    msPattern = pattern;
    mRefresh();
    emit patternChanged();
}

QString FileListBox::selectedName() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

// Fills the list from msPath and msPattern; without a path it stays empty. "*.mdb;*.mdw" becomes
// two filters, and a name matching either is listed.
void FileListBox::mRefresh()
{
    clear();
    if (msPath.isEmpty())
        return;
    QDir folder(msPath);
    folder.setNameFilters(msPattern.split(u';', Qt::SkipEmptyParts));
    folder.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& name : folder.entryList()) {
        // Files that isPlatformWorkFile recognises are kept out of the list, so they cannot be
        // picked.
        if (platform::ui::isPlatformWorkFile(folder.absoluteFilePath(name)))
            continue;
        addItem(name);
    }
}

frmSelectFileWithNetworkOption::frmSelectFileWithNetworkOption(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmSelectFileWithNetworkOption"));
    setWindowTitle(QStringLiteral("Select a File With Network Option"));
    setNoControlBox(false);
    setClientTwips(8055, 3720);

    drvDrives = new QComboBox(this);
    drvDrives->setObjectName(QStringLiteral("drvDrives"));
    // Each root is both the text and the data of its entry; findData and drive() work on the data.
    for (const QString& root : gaMountedVolumes())
        drvDrives->addItem(root, root);
    // Done before the change signal is connected: mDriveChange needs the folder list, which does
    // not exist yet. That list stays empty until the first activation.
    drvDrives->setCurrentIndex(drvDrives->findData(gsVolumeRoot(QDir::currentPath())));
    placeTwips(drvDrives, 120, 120, 2820, 315);
    drvDrives->installEventFilter(this);

    dirDirectories = new DirListBox(this);
    dirDirectories->setObjectName(QStringLiteral("dirDirectories"));
    placeTwips(dirDirectories, 120, 540, 2820, 2460);
    lblFilePath = new platform::ui::PathLabel(this);
    lblFilePath->setObjectName(QStringLiteral("lblFilePath"));
    placeTwips(lblFilePath, 3120, 120, 4815, 315);
    filFiles = new FileListBox(this);
    filFiles->setObjectName(QStringLiteral("filFiles"));
    placeTwips(filFiles, 3120, 540, 4815, 2460);

    cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    placeTwips(cmdSelect, 1560, 3180, 1215, 375);
    cmdNetwork = new QPushButton(QStringLiteral("&Network..."), this);
    cmdNetwork->setObjectName(QStringLiteral("cmdNetwork"));
    placeTwips(cmdNetwork, 3420, 3180, 1215, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 5280, 3180, 1215, 375);
    for (QPushButton* b : {cmdSelect, cmdNetwork, cmdCancel})
        b->setAutoDefault(false);
    cmdSelect->setEnabled(false);

    connect(drvDrives, &QComboBox::currentIndexChanged, this, [this] { mDriveChange(); });
    // Setting the file list's path runs its own pathChanged handler at once, which updates the
    // label and disables Select. The tool tip is reset as well, since mSelect takes the full path
    // from it.
    connect(dirDirectories, &DirListBox::pathChanged, this, [this](const QString& folder) {
        filFiles->setPath(folder);
        dirDirectories->setToolTip(folder);
        filFiles->setToolTip(kNoFileSelected);
    });
    // Refilling the list drops the selection without a selection signal, so Select has to be
    // disabled here.
    connect(filFiles, &FileListBox::pathChanged, this, [this] {
        lblFilePath->setPath(filFiles->path());
        cmdSelect->setEnabled(false);
    });
    connect(filFiles, &FileListBox::patternChanged, this, [this] {
        if (filFiles->selectedName().isEmpty())
            mNoFileSelected();
    });
    connect(filFiles, &QListWidget::itemSelectionChanged, this, &frmSelectFileWithNetworkOption::mFileSelected);
    // Goes through the button, so a double-click follows the same rules as Select and does nothing
    // while that is disabled.
    connect(filFiles, &QListWidget::itemDoubleClicked, this, [this] { cmdSelect->click(); });
    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectFileWithNetworkOption::mSelect);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectFileWithNetworkOption::mCancel);
    connect(cmdNetwork, &QPushButton::clicked, this, &frmSelectFileWithNetworkOption::mNetwork);
}

QString frmSelectFileWithNetworkOption::drive() const { return drvDrives->currentData().toString(); }

// A folder that does not exist leaves the earlier setting in place. A relative one is kept without
// a start drive.
void frmSelectFileWithNetworkOption::setInitial_Dir(const QString& folder)
{
    if (!gbFolderExists(folder))
        return;
    msInitial_Dir = folder;
    if (QDir::isAbsolutePath(folder))
        msStartDrive = gsVolumeRoot(folder);
}

void frmSelectFileWithNetworkOption::Display() { platform::ui::showModal(this, Parent); }

void frmSelectFileWithNetworkOption::Done() { unload(); }

// Applies what the caller has set. The drive must come before the folder, because mDriveChange
// moves the folder list to the drive's own starting folder and would override the initial one.
void frmSelectFileWithNetworkOption::mLoad()
{
    if (!Title.isEmpty())
        setWindowTitle(Title);
    if (!Initial_Pattern.isEmpty())
        filFiles->setPattern(Initial_Pattern);
    if (!msStartDrive.isEmpty()) {
        // The volume may be absent from the list filled at construction; it is then appended so
        // that it can be selected.
        int index = drvDrives->findData(msStartDrive);
        if (index < 0) {
            drvDrives->addItem(msStartDrive, msStartDrive);
            index = drvDrives->count() - 1;
        }
        // The index may or may not change here, so the signal alone is no reliable trigger.
        // Blocking it and calling mDriveChange directly runs that step exactly once.
        const QSignalBlocker quiet(drvDrives);
        drvDrives->setCurrentIndex(index);
        mDriveChange();
    }
    if (!msInitial_Dir.isEmpty())
        dirDirectories->setPath(msInitial_Dir);
    gCenterForm(this);
}

void frmSelectFileWithNetworkOption::firstActivation()
{
    mLoad();
    // With neither a start drive nor an initial folder, mLoad has not filled the folder list; the
    // preselected drive does it here.
    if (msStartDrive.isEmpty() && msInitial_Dir.isEmpty())
        mDriveChange();
}

void frmSelectFileWithNetworkOption::mDriveChange()
{
    // The drive's current folder: the program's own where it lies on that drive, else the root.
    const QString root = drive();
    const QString current = QDir::currentPath();
    // With the program in /srv/app on a volume mounted at /srv, choosing /srv opens /srv/app,
    // while choosing "/" opens the root.
    dirDirectories->setPath(gsVolumeRoot(current) == root ? current : root);
    drvDrives->setToolTip(root);
}

bool frmSelectFileWithNetworkOption::eventFilter(QObject* watched, QEvent* event)
{
    // Back from a network folder to the drive list's drive.
    if (watched == drvDrives && event->type() == QEvent::FocusIn && gsVolumeRoot(dirDirectories->path()) != drive())
        mDriveChange();
    // The event is passed on in either case, so the drive list still receives its focus normally.
    return ShellDialog::eventFilter(watched, event);
}

void frmSelectFileWithNetworkOption::mNoFileSelected()
{
    cmdSelect->setEnabled(false);
    filFiles->setToolTip(kNoFileSelected);
}

// Keeps the Select button and the file list's tool tip in step with the selection. The tool tip
// holds the full path of the chosen file, or the text for no selection.
void frmSelectFileWithNetworkOption::mFileSelected()
{
    const QString name = filFiles->selectedName();
    if (name.isEmpty()) {
        mNoFileSelected();
        return;
    }
    cmdSelect->setEnabled(true);
    filFiles->setToolTip(gsPath_Join(filFiles->path(), name));
}

void frmSelectFileWithNetworkOption::mSelect()
{
    const QString name = filFiles->selectedName();
    if (name.isEmpty()) {
        hide();
        return;
    }
    // The fields are filled before the name is checked. If gbZefraDatabaseFile_Name turns the name
    // down, the message appears and the dialog stays open; a later Select overwrites the fields
    // and Cancel clears them.
    SelectedFile_FullPath = filFiles->toolTip();
    SelectedFile_Dir = filFiles->path();
    SelectedFile_FileName = name;
    if (name.trimmed().isEmpty() || gbZefraDatabaseFile_Name(name)) {
        hide();
        return;
    }
    platform::ui::msgBox(gsZefraDatabaseFile_Refusal(Initial_Pattern), platform::ui::OKOnly | platform::ui::Information,
                         QStringLiteral("Zefra"));
}

// Empty SelectedFile_ fields are what tells the caller that no file was chosen.
void frmSelectFileWithNetworkOption::mCancel()
{
    SelectedFile_FullPath.clear();
    SelectedFile_Dir.clear();
    SelectedFile_FileName.clear();
    hide();
}

// Takes the same way as the Cancel button, so the fields are cleared here too.
void frmSelectFileWithNetworkOption::cancelRequested() { cmdCancel->click(); }

void frmSelectFileWithNetworkOption::mNetwork()
{
    const std::optional<QString> folder = platform::ui::browseForFolder(windowTitle(), QString());
    // No folder, or a result without a slash, leaves the lists as they are. The drive list is not
    // moved along; once it gets the focus, eventFilter returns to its drive if the folder lies on
    // another volume.
    if (folder && folder->contains(u'/'))
        dirDirectories->setPath(*folder);
}

} // namespace zefra
