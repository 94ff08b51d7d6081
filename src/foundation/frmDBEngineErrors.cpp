/*
 * Shows an error handed in by the caller together with the engine's own list of errors.
 * gDBEngineErrors_Show creates the window, fills it and runs it modally; fill writes the upper
 * half and loads the error numbers into the combo box, whose index change then drives the lower
 * half. The engine's list is shared state that is read again at each pick, so its length can
 * differ from that of the combo box. Escape is caught both in the window and in its child
 * controls.
 */
#include "foundation/frmDBEngineErrors.h"

#include "foundation/FormHelpers.h"
#include "platform/engine/DBEngine.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zefra {

namespace eng = platform::engine;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont f = l->font();
        f.setPointSizeF(9.75);
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLineEdit* makeReadOnlyBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    // Presumes that text is set from code, which for a long value would otherwise leave the end in
    // view and not the start.
    platform::ui::showSetTextFromStart(e);
    return e;
}

QPlainTextEdit* makeMultiLineBox(QWidget* parent, const char* name)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

frmDBEngineErrors::frmDBEngineErrors(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDBEngineErrors"));
    platform::ui::setDialogFrame(this, true, true);
    setWindowTitle(QStringLiteral("Data Access Errors Collection"));
    // A twip is 1/1440 of an inch, so 7020 by 5160 twips is 4.875 by about 3.58 inches; the size
    // is fixed and the layouts share out that space.
    setFixedSize(platform::twipsToPixels(7020), platform::twipsToPixels(5160));

    lblAppError = makeLabel(this, "lblAppError", QStringLiteral("Error handed to this window:"), true);
    auto* label2 = makeLabel(this, "Label2", QStringLiteral("Number"));
    txtAppError_Number = makeReadOnlyBox(this, "txtAppError_Number");
    auto* label4 = makeLabel(this, "Label4", QStringLiteral("Source"));
    txtAppError_Source = makeReadOnlyBox(this, "txtAppError_Source");
    auto* label3 = makeLabel(this, "Label3", QStringLiteral("Description"));
    txtAppError_Description = makeMultiLineBox(this, "txtAppError_Description");

    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);

    auto* label5 = makeLabel(this, "Label5", QStringLiteral("DBEngine Error(s):"), true);
    lblDBError_Number = makeLabel(this, "lblDBError_Number", QStringLiteral("Number"));
    cboDBError_Number = new QComboBox(this);
    cboDBError_Number->setObjectName(QStringLiteral("cboDBError_Number"));
    auto* label8 = makeLabel(this, "Label8", QStringLiteral("Source"));
    txtDBError_Source = makeReadOnlyBox(this, "txtDBError_Source");
    auto* label7 = makeLabel(this, "Label7", QStringLiteral("Description"));
    txtDBError_Description = makeMultiLineBox(this, "txtDBError_Description");

    auto* upper = new QGridLayout;
    upper->addWidget(lblAppError, 0, 0, 1, 2);
    upper->addWidget(label2, 1, 0);
    upper->addWidget(txtAppError_Number, 1, 1);
    upper->addWidget(label4, 2, 0);
    upper->addWidget(txtAppError_Source, 2, 1);
    upper->addWidget(label3, 3, 0, Qt::AlignTop);
    upper->addWidget(txtAppError_Description, 3, 1);

    auto* lower = new QGridLayout;
    lower->addWidget(label5, 0, 0, 1, 2);
    lower->addWidget(lblDBError_Number, 1, 0);
    lower->addWidget(cboDBError_Number, 1, 1);
    lower->addWidget(label8, 2, 0);
    lower->addWidget(txtDBError_Source, 2, 1);
    lower->addWidget(label7, 3, 0, Qt::AlignTop);
    lower->addWidget(txtDBError_Description, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(line1);
    layout->addLayout(lower);

    // Follows the index and not a click, so choosing with the keyboard and filling from code
    // update the lower half as well.
    connect(cboDBError_Number, &QComboBox::currentIndexChanged, this, &frmDBEngineErrors::cboDBError_Number_Click);

    // Key preview: the window sees every key before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    gCenterForm(this);
}

void frmDBEngineErrors::fill(int errNumber, const QString& errSource, const QString& errDescription,
                             const QString& titlePfx)
{
    QString caption = QStringLiteral("Data Access Errors Collection");
    // With "Import" as the prefix the caption reads "Data Access Errors Collection / Import".
    if (!titlePfx.isEmpty())
        caption += QStringLiteral(" / ") + titlePfx;
    setWindowTitle(caption);
    txtAppError_Number->setText(QString::number(errNumber));
    txtAppError_Source->setText(errSource);
    txtAppError_Description->setPlainText(errDescription);

    // Emptying a filled box reports index -1, which cboDBError_Number_Click ignores.
    cboDBError_Number->clear();
    const eng::Errors& errors = eng::DBEngine::instance().errors();
    // Adding the first item to the empty box makes it current by itself, so the handler already
    // runs for index 0 inside this loop. It takes the total from the engine's list and not from
    // the box, so it shows the full count even then.
    for (int i = 0; i < errors.count(); ++i)
        cboDBError_Number->addItem(QString::number(errors.at(i).number));
    if (cboDBError_Number->count() > 0) {
        // setCurrentIndex sends no signal when the index stays the same, so for an index already
        // at 0 the handler is called directly. With no engine errors neither branch runs and the
        // lower half is left as it was.
        if (cboDBError_Number->currentIndex() == 0)
            cboDBError_Number_Click(0);
        else
            cboDBError_Number->setCurrentIndex(0);
    }
}

void frmDBEngineErrors::cboDBError_Number_Click(int index)
{
    if (index < 0)
        return;
    // The collection is read at each pick: it is not copied when the window opens.
    const eng::Errors& errors = eng::DBEngine::instance().errors();
    // The index counts from 0 and the label from 1: picking the second of three errors shows
    // "Number (2/3)".
    lblDBError_Number->setText(QStringLiteral("Number (%1/%2)").arg(index + 1).arg(errors.count()));
    // The engine's list may have become shorter since the numbers were loaded. An index past its
    // end blanks both boxes instead of reading outside the list.
    const bool present = index < errors.count();
    txtDBError_Description->setPlainText(present ? errors.at(index).description : QString());
    txtDBError_Source->setText(present ? errors.at(index).source : QString());
}

// Takes Escape when the window itself has the focus; eventFilter does the same for the child
// controls.
void frmDBEngineErrors::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmDBEngineErrors::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because only a key event may be cast to QKeyEvent. Returning true
    // keeps the key from the control, which might otherwise use Escape for itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void gDBEngineErrors_Show(int vErr_Number, const QString& vsErr_Source, const QString& vsErr_Description,
                          const QString& vTitlePfx)
{
    auto* window = new frmDBEngineErrors;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->fill(vErr_Number, vsErr_Source, vsErr_Description, vTitlePfx);
    // The window deletes itself when closed, so the raw pointer may dangle once showModal returns.
    // The QPointer turns null in that case, and only a window that still exists is unloaded.
    QPointer<frmDBEngineErrors> guard(window);
    platform::ui::showModal(window);
    if (guard)
        platform::ui::unloadForm(guard);
}

} // namespace zefra
