#include "foundation/frmPersonDD.h"

#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"
#include "foundation/PickerRules.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace zefra {

namespace {

namespace engine = platform::engine;

// The fields are read by position: id, display name, last, first, middle initial, e-mail; ordered by
// the display name. Only the persons the data filter of the caller's screen allows.
engine::SqlFragment personsQuery(const QString& dataFilterObject)
{
    engine::SqlFragment sql(QStringLiteral("Select p_person_id, p_name_last_first_mi, p_last_name, ")
                            + QStringLiteral("p_first_name, p_middle_initial, p_electronic_address from tbl_zefra_persons"));
    if (!dataFilterObject.isEmpty())
        sql += gAGO_DataFilter_Persons(gsAGO_ObtainDataFilter(dataFilterObject)).sWhere_Clause;
    sql.append(QStringLiteral(" order by 2"));
    return sql;
}

// The picker's lists of names and ids: the ID column as wide as its ids, Name all the rest. The
// type-ahead's popup is sized by its completer for its rows alone: the heading on top of them is
// the least it takes, so every match up to the completer's maximum shows whole below the heading.
class TwoColumnList : public QTreeView {
public:
    explicit TwoColumnList(const QCompleter* sizedBy = nullptr) : mSizedBy(sizedBy)
    {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setAllColumnsShowFocus(true);
        header()->setStretchLastSection(false);
    }

    void setModel(QAbstractItemModel* model) override
    {
        for (const QMetaObject::Connection& c : std::exchange(mRowWatch, {}))
            disconnect(c);
        QTreeView::setModel(model);
        header()->setSectionResizeMode(QHeaderView::Stretch);
        if (header()->count() > 1)
            header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        if (!mSizedBy || !model)
            return;
        // The completer filters by resetting its model, then sizes and shows the popup.
        mRowWatch = {connect(model, &QAbstractItemModel::modelReset, this, [this] { fitHeading(); }),
                     connect(model, &QAbstractItemModel::layoutChanged, this, [this] { fitHeading(); }),
                     connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fitHeading(); }),
                     connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { fitHeading(); })};
    }

private:
    void fitHeading()
    {
        const int rows = std::min(model()->rowCount(), mSizedBy->maxVisibleItems());
        setMinimumHeight(rows > 0 ? header()->sizeHint().height() + sizeHintForRow(0) * rows + 2 * frameWidth() : 0);
    }

    const QCompleter* mSizedBy;
    QList<QMetaObject::Connection> mRowWatch;
};

// The name combo: its dropped-down list shows whole rows. The combo sizes its popup for the rows
// and counts a tree list's heading twice (as the list's own height and as its margin above the
// rows), so the rows area ran past the last whole row and showed the next one cut.
class WholeRowsCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QComboBox::showPopup();
        QAbstractItemView* list = view();
        QWidget* popup = list->window();
        const int row = model()->rowCount() > 0 ? list->sizeHintForRow(0) : 0;
        if (popup == window() || row <= 0)
            return;
        const int rowsArea = list->viewport()->height();
        const int rows = std::min(model()->rowCount(), maxVisibleItems());
        // Room for more rows than there are to show goes; with less room (the screen's edge) the
        // part of a row below the last whole one goes.
        const int extra = rowsArea > rows * row ? rowsArea - rows * row : rowsArea % row;
        if (extra <= 0)
            return;
        QRect at = popup->geometry();
        // A list opened above the box keeps its bottom on the box.
        if (at.top() < mapToGlobal(QPoint(0, 0)).y())
            at.setTop(at.top() + extra);
        else
            at.setBottom(at.bottom() - extra);
        popup->setGeometry(at);
    }
};

} // namespace

frmPersonDD::frmPersonDD(QWidget* parent, QString dataFilterObject)
    : ShellDialog(ScreenGuard::unguarded(), parent), msDataFilterObject(std::move(dataFilterObject))
{
    setObjectName(QStringLiteral("frmPersonDD"));
    setWindowTitle(QStringLiteral("Zefra  Select Person"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    menuBar = new QMenuBar(this);
    mnu_Refresh = menuBar->addAction(QStringLiteral("Refresh"));
    mnu_Refresh->setObjectName(QStringLiteral("mnu_Refresh"));

    lblPerson_Id = new QLabel(QStringLiteral("Person Name and ID"), this);
    lblPerson_Id->setObjectName(QStringLiteral("lblPerson_Id"));
    SSDBCombo1 = new WholeRowsCombo(this);
    SSDBCombo1->setObjectName(QStringLiteral("SSDBCombo1"));
    SSDBCombo1->setEditable(true);
    SSDBCombo1->setInsertPolicy(QComboBox::NoInsert);
    mModel = new QStandardItemModel(0, 2, this);
    mModel->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("ID")});
    SSDBCombo1->setModel(mModel);
    SSDBCombo1->setView(new TwoColumnList);
    mCompleter = new QCompleter(mModel, this);
    mCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    mCompleter->setCompletionColumn(0);
    mCompleter->setCompletionMode(QCompleter::PopupCompletion);
    mCompleter->setPopup(new TwoColumnList(mCompleter));
    SSDBCombo1->setCompleter(mCompleter);
    SSDBCombo1->lineEdit()->installEventFilter(this);
    // The one type-ahead rule, in the typed list and in the dropped-down one.
    mCompleter->popup()->installEventFilter(this);
    connect(SSDBCombo1->lineEdit(), &QLineEdit::textEdited, this,
            [this] { QMetaObject::invokeMethod(this, &frmPersonDD::mFollowTyped, Qt::QueuedConnection); });
    connect(mCompleter->popup()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& at) {
        if (const auto* listed = qobject_cast<QAbstractProxyModel*>(mCompleter->completionModel()); listed && at.isValid())
            mTypeAhead.movedTo(listed->mapToSource(at).row());
    });
    platform::ui::openListAtTypedText(SSDBCombo1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdEXIT = new QPushButton(QStringLiteral("EXIT"), this);
    cmdEXIT->setObjectName(QStringLiteral("cmdEXIT"));
    cmdEXIT->setAutoDefault(false);

    using platform::twipsToPixels;
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, twipsToPixels(7350), top);
    placeTwips(lblPerson_Id, 240, 240, 6870, 255);
    lblPerson_Id->move(lblPerson_Id->x(), lblPerson_Id->y() + top);
    placeTwips(SSDBCombo1, 240, 555, 6870, 360);
    SSDBCombo1->move(SSDBCombo1->x(), SSDBCombo1->y() + top);
    placeTwips(cmdOK, 240, 3135, 1215, 450);
    cmdOK->move(cmdOK->x(), cmdOK->y() + top);
    placeTwips(cmdEXIT, 5895, 3135, 1215, 450);
    cmdEXIT->move(cmdEXIT->x(), cmdEXIT->y() + top);
    resize(twipsToPixels(7350), twipsToPixels(3825) + top);
    // Centred, so its title bar is never above the screen's top edge.
    gCenterForm(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmPersonDD::mOK);
    connect(cmdEXIT, &QPushButton::clicked, this, [this] {
        gbPersonDD_Canceled = true;
        hide();
    });
    connect(mnu_Refresh, &QAction::triggered, this, [this] {
        mPersons_Open();
        platform::ui::Hourglass hourglass;
        mFillList();
    });

    mPersons_Open();
    mFillList();
}

frmPersonDD::~frmPersonDD() { mPersons_Close(); }

void frmPersonDD::mPersons_Close()
{
    try {
        mrsPersons.close();
        mdbPersons.close();
    } catch (const engine::RaisedError&) {
        // Nothing to keep of a connection that is going.
    }
    mrsPersons = engine::Recordset();
    mdbPersons = engine::Database();
}

void frmPersonDD::mPersons_Open()
{
    platform::ui::Hourglass hourglass;
    mPersons_Close();
    try {
        mdbPersons = engine::DBEngine::instance().defaultWorkspace().openDatabase(gsApplicationMdb, false, true);
        mrsPersons = mdbPersons.openRecordset(personsQuery(msDataFilterObject), engine::dbOpenSnapshot);
    } catch (const engine::RaisedError& error) {
        mPersons_Close();
        platform::ui::msgBox(error.description(), platform::ui::OKOnly);
    }
}

void frmPersonDD::mFillList()
{
    platform::ui::Hourglass hourglass;
    mModel->removeRows(0, mModel->rowCount());
    mNames.clear();
    if (mrsPersons.isOpen() && mrsPersons.recordCount() > 0) {
        for (mrsPersons.moveFirst(); !mrsPersons.eof(); mrsPersons.moveNext()) {
            QList<QStandardItem*> row{new QStandardItem(mrsPersons.value(1).toString()),
                                      new QStandardItem(gsPersonId_Dashed(mrsPersons.value(0).toString()))};
            mModel->appendRow(row);
            mNames << row.first()->text();
        }
    }
    // Nothing is picked until the user picks.
    SSDBCombo1->setCurrentIndex(-1);
    SSDBCombo1->setEditText(QString());
}

bool frmPersonDD::listShown() const
{
    return SSDBCombo1->view()->isVisible() || mCompleter->popup()->isVisible();
}

void frmPersonDD::mFollowTyped()
{
    const QString typed = SSDBCombo1->currentText();
    // An emptied box closes its list: it opens again on no row.
    if (typed.isEmpty())
        mTypeAhead.opened(-1);
    else
        mTypeAhead.typed(typed, platform::ui::TypeAhead::firstBeginning(mNames, typed));
    QAbstractItemView* list = mCompleter->popup();
    const auto* listed = qobject_cast<QAbstractProxyModel*>(mCompleter->completionModel());
    if (!list->isVisible() || !listed || mTypeAhead.taken() < 0)
        return;
    // Highlighted only: the completer would put a row it sees chosen into the box as if picked.
    const QModelIndex at = listed->mapFromSource(mModel->index(mTypeAhead.taken(), 0));
    if (!at.isValid())
        return;
    {
        const QSignalBlocker quiet(list->selectionModel());
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    list->scrollTo(at);
    list->viewport()->update();
}

void frmPersonDD::mTakeTyped()
{
    const int row = mTypeAhead.taken();
    mCompleter->popup()->hide();
    if (row >= 0)
        SSDBCombo1->setCurrentIndex(row);
}

bool frmPersonDD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mCompleter->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            mTakeTyped();
            return true;
        }
    }
    if (watched == SSDBCombo1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && !listShown()) {
            // Let the key reach the box first, then open the list on what has been typed.
            QMetaObject::invokeMethod(this, [this] {
                mCompleter->setCompletionPrefix(SSDBCombo1->currentText());
                mCompleter->complete();
            }, Qt::QueuedConnection);
        }
    }
    return ShellDialog::eventFilter(watched, event);
}

int frmPersonDD::mCurrentRow() const
{
    // The type-ahead: the current row follows a typed text to the first name that begins with it.
    const QString typed = SSDBCombo1->currentText().trimmed();
    const int picked = SSDBCombo1->currentIndex();
    if (picked >= 0 && mModel->item(picked, 0)->text().trimmed() == typed)
        return picked;
    if (!typed.isEmpty())
        for (int row = 0; row < mModel->rowCount(); ++row)
            if (mModel->item(row, 0)->text().trimmed().startsWith(typed, Qt::CaseInsensitive))
                return row;
    return picked;
}

void frmPersonDD::mOK()
{
    const int row = mCurrentRow();
    const QString dashed = row >= 0 ? mModel->item(row, 1)->text() : QString();
    const QString id = gsPersonId_Undashed(dashed);
    if (!mrsPersons.isOpen() || mrsPersons.recordCount() == 0) {
        platform::ui::msgBox(QStringLiteral("There are no valid selections. Database is probably empty."),
                             platform::ui::OKOnly | platform::ui::Information, QStringLiteral("Zefra"));
        return;
    }
    mrsPersons.moveFirst();
    const bool found = mrsPersons.findFirst(engine::Criteria::equal(QStringLiteral("p_person_id"), id));
    if (!found || SSDBCombo1->currentText().trimmed() != mrsPersons.value(1).toString().trimmed()) {
        platform::ui::msgBox(QStringLiteral("Please select a valid Zefra person."),
                             platform::ui::OKOnly | platform::ui::Information, QStringLiteral("Zefra"));
        return;
    }
    gbPersonDD_Canceled = false;
    msPID = mrsPersons.value(0).toString();
    msLName = mrsPersons.value(2).toString();
    msFName = mrsPersons.value(3).toString();
    msMI = mrsPersons.value(4).toString();
    msEMAIL = mrsPersons.value(5).toString();
    hide();
}

// Each opening starts in the name box, the last pick's text selected: the name typed at once replaces
// it, and no key goes to OK, where that pick's click left the focus.
void frmPersonDD::showEvent(QShowEvent* event)
{
    ShellDialog::showEvent(event);
    SSDBCombo1->setFocus(Qt::OtherFocusReason);
    SSDBCombo1->lineEdit()->selectAll();
}

// Closing the window while it is shown is an EXIT: the caller must not take an empty choice as a pick.
void frmPersonDD::cancelRequested() { cmdEXIT->click(); }

void frmPersonDD::unloading() { mPersons_Close(); }

} // namespace zefra
