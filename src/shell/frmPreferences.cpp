/*
 * Edits two text values that tbl_zefra_parameters holds under fixed keys. The constructor places
 * the boxes and buttons, load locks them for a read-only user, and activation fills the boxes from
 * the table, which replaces text typed but not accepted. Accept checks both boxes before it writes
 * either, and the dialog closes by itself only after both were stored.
 */
#include "shell/frmPreferences.h"

#include "foundation/AppDatabase.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Numeric.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/Prompts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

// The keys tie each box to its row: mFill reads and mAccept writes through the same constants, so
// the two cannot drift apart.
const QString kQualKey = QStringLiteral("pq_expire_warn_mm");
const QString kTasKey = QStringLiteral("ptas_expire_warn_mm");

// A null result gives an empty string, so the box is left blank.
QString msParameter(const QString& key)
{
    eng::SqlFragment sql("Select PT_Value from tbl_zefra_parameters where PT_Key = ");
    sql.bind(key);
    const QVariant value = gdbApplication.lookup(sql);
    return value.isNull() ? QString() : value.toString();
}

// Updates first and inserts when no row was changed, so a key without a row gets one at its first
// save and a key with a row gets no second one. Neither statement commits; that is left to
// mAccept.
void mStoreParameter(const QString& key, const QString& value)
{
    eng::SqlFragment update("Update tbl_zefra_parameters set PT_Value = ");
    update.bind(value);
    update.append(QStringLiteral(" where PT_Key = "));
    update.bind(key);
    if (gdbApplication.execute(update) > 0)
        return;
    eng::SqlFragment insert("Insert into tbl_zefra_parameters (PT_Key, PT_Value) values (");
    insert.bind(key);
    insert.append(QStringLiteral(", "));
    insert.bind(value);
    insert.append(QStringLiteral(")"));
    gdbApplication.execute(insert);
}

} // namespace

frmPreferences::frmPreferences(QWidget* parent) : ShellDialog(ScreenGuard::object(QStringLiteral("frmPreferences")), parent)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Zefra  Preferences"));
    setClientTwips(5940, 2655);
    auto* label1 = new QLabel(QStringLiteral("Set the number of months prior to the expiration date you would like as a "
                                             "warning (date will be displayed with yellow background)."),
                              this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    placeTwips(label1, 480, 120, 4935, 765);
    auto* label2 = new QLabel(QStringLiteral("Qual Warning"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    placeTwips(label2, 240, 960, 735, 495);
    auto* label3 = new QLabel(QStringLiteral("Task Book Warning"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setWordWrap(true);
    placeTwips(label3, 2640, 960, 975, 495);
    txtMonthsQualWarning = new QLineEdit(this);
    txtMonthsQualWarning->setObjectName(QStringLiteral("txtMonthsQualWarning"));
    // Two characters hold no number above 99. This is the upper limit that the message in mAccept
    // speaks of, since mAccept itself tests just the lower one.
    ui::limitTypedLength(txtMonthsQualWarning, 2);
    placeTwips(txtMonthsQualWarning, 960, 960, 975, 375);
    txtMonthsTasWarning = new QLineEdit(this);
    txtMonthsTasWarning->setObjectName(QStringLiteral("txtMonthsTasWarning"));
    ui::limitTypedLength(txtMonthsTasWarning, 2);
    placeTwips(txtMonthsTasWarning, 3720, 960, 975, 375);
    const char* captions[2] = {"Accept", "Cancel"};
    const int lefts[2] = {1200, 3240};
    for (int i = 0; i < 2; ++i) {
        cmdPreference[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdPreference[i]->setObjectName(QStringLiteral("cmdPreference(%1)").arg(i));
        cmdPreference[i]->setProperty("Index", i);
        cmdPreference[i]->setAutoDefault(false);
        placeTwips(cmdPreference[i], lefts[i], 1920, 1215, 495);
    }
    setTabOrder(txtMonthsQualWarning, cmdPreference[0]);
    setTabOrder(cmdPreference[0], cmdPreference[1]);
    setTabOrder(cmdPreference[1], txtMonthsTasWarning);
    connect(cmdPreference[0], &QPushButton::clicked, this, &frmPreferences::mAccept);
    connect(cmdPreference[1], &QPushButton::clicked, this, [this] { unload(); });
    gCenterForm(this);
}

bool frmPreferences::load()
{
    // A read-only user sees the periods and changes nothing.
    if (mbAGO_ReadOnly()) {
        // Read-only rather than disabled, so the text can still be selected and copied. Cancel
        // stays enabled as the way out.
        txtMonthsQualWarning->setReadOnly(true);
        txtMonthsTasWarning->setReadOnly(true);
        cmdPreference[0]->setEnabled(false);
    }
    return true;
}

void frmPreferences::firstActivation() { txtMonthsQualWarning->setFocus(); }

void frmPreferences::keyPressEvent(QKeyEvent* event)
{
    // Neither button answers Enter or Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here, so the key neither reaches ShellDialog's handler nor travels on to a
        // parent.
        event->accept();
        return;
    }
    ShellDialog::keyPressEvent(event);
}

void frmPreferences::cancelRequested() { unload(); }

void frmPreferences::mFill()
{
    txtMonthsQualWarning->setText(msParameter(kQualKey));
    txtMonthsTasWarning->setText(msParameter(kTasKey));
}

void frmPreferences::mAccept()
{
    // Tells the user and puts the focus into the box at fault. It returns nothing, so mAccept can
    // leave with it in one statement.
    const auto refuse = [](QLineEdit* box) {
        ui::msgBox(QStringLiteral("Please enter a number from 0 to 99"), ui::OKOnly | ui::Exclamation, QStringLiteral("Zefra"));
        box->setFocus();
    };
    const QString qual = txtMonthsQualWarning->text();
    const QString tas = txtMonthsTasWarning->text();
    // Both texts must have passed isNumeric before toNumber is dereferenced below, so these two
    // tests come first.
    if (!rt::isNumeric(qual))
        return refuse(txtMonthsQualWarning);
    if (!rt::isNumeric(tas))
        return refuse(txtMonthsTasWarning);
    // Rounding down serves the test alone: -1 is refused, while .5 becomes 0 and passes. What gets
    // stored is the text as typed, not the rounded number.
    if (std::floor(*rt::toNumber(qual)) < 0)
        return refuse(txtMonthsQualWarning);
    if (std::floor(*rt::toNumber(tas)) < 0)
        return refuse(txtMonthsTasWarning);
    try {
        // Both values or neither.
        eng::Transaction transaction(gdbApplication.workspace());
        mStoreParameter(kQualKey, qual);
        mStoreParameter(kTasKey, tas);
        // Reached when both stores have succeeded. An error in either skips it, and the handler
        // leaves the dialog open with the typed values for another try.
        transaction.commit();
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return;
    }
    ui::msgBox(QStringLiteral("Values were successfully updated."), ui::OKOnly | ui::Exclamation,
               QStringLiteral("Zefra Preferences"));
    unload();
}

} // namespace zefra
