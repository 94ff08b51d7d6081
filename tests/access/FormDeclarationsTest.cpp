/*
 * Builds every registered screen and compares its declarations with two things a compile cannot
 * check: the fields of the installed database and the pixel widths of captions. SetUp opens the
 * application database; the one test then indexes each screen's declared data controls by object
 * name and, in a second pass, looks up there what each set of columns reads from. A field or
 * caption mismatch does not stop the run, so one run can list several.
 */
#include "foundation/InstalledFixture.h"

#include "foundation/FormBuilder.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/RecordGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRegularExpression>
#include <QLabel>

#include <memory>

namespace {

namespace eng = platform::engine;
namespace forms = zefra::forms;
namespace ui = platform::ui;

// A caption as it shows: the access key's "&" gone, "&&" one "&".
QString shown(QString caption)
{
    // Doubled ampersands are set aside as a control character first, since the next step removes
    // each one left: "R&&D" goes through "R\x01D" to "R&D", while "&Save" becomes "Save".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The room a control leaves its caption (frames, push buttons and check boxes draw around it).
int captionRoom(const QWidget* w)
{
    if (qobject_cast<const QGroupBox*>(w))
        return w->width() - 16;
    if (qobject_cast<const QCheckBox*>(w))
        return w->width() - 20;
    // A QCheckBox is itself a QAbstractButton, so it has to be tested before this line; the other
    // way round it would give up 8 pixels instead of 20 and too long a caption could pass.
    if (qobject_cast<const QAbstractButton*>(w))
        return w->width() - 8;
    return w->width();
}

// Every registered screen built from declarations: each declared field exists in what its data
// control reads from the installed schema, and each caption fits its control in the shipped font.
class FormDeclarations : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        zefra::gOpenApplicationDatabase(install.applicationMdb);
    }
    // What the declared data control reads: its record source, or else its whole table.
    static eng::SqlFragment readOf(const forms::Control& dat)
    {
        if (!dat.source.isEmpty())
            return dat.source;
        return eng::SqlFragment(QStringLiteral("SELECT * FROM ") + eng::quoteIdentifier(dat.table));
    }
    QStringList missingFields(const forms::Control& dat, const QList<forms::Column>& columns)
    {
        QStringList missing;
        // A read that cannot be opened throws out of this method, as the catch below covers just
        // the field lookup; only an unknown field ends up in the list.
        eng::Recordset rs = zefra::gdbApplication.openRecordset(readOf(dat), eng::dbOpenSnapshot);
        for (const forms::Column& c : columns) {
            if (c.field.isEmpty())
                continue;
            try {
                rs.fieldIndex(c.field);
            } catch (const eng::RaisedError&) {
                missing << c.field;
            }
        }
        rs.close();
        return missing;
    }
};

TEST_F(FormDeclarations, FieldsExistAndCaptionsFit)
{
    int screens = 0;
    for (const QString& name : zefra::screenNames()) {
        std::unique_ptr<QWidget> window(zefra::createScreen(name));
        if (!window)
            continue;
        const QList<forms::Built> built = forms::declared(window.get());
        if (built.isEmpty())
            continue;
        ++screens;
        // Filled in a pass of its own, so a grid may name a data control declared after it.
        QHash<QString, forms::Control> data;
        for (const forms::Built& b : built)
            if (!b.control.table.isEmpty() || !b.control.source.isEmpty())
                data.insert(forms::objectNameOf(b.control), b.control);
        for (const forms::Built& b : built) {
            const forms::Control& c = b.control;
            const QString where = name + QLatin1Char('.') + forms::objectNameOf(c);
            if (data.contains(forms::objectNameOf(c))) {
                // With no columns to look up, this call only proves that the data control's own
                // read opens.
                EXPECT_NO_THROW(missingFields(c, {})) << where.toStdString();
            }
            if (!c.columns.isEmpty()) {
                // Ends the test here, since value() below would give an empty Control for an
                // unknown name and readOf would then name no table.
                ASSERT_TRUE(data.contains(c.data)) << where.toStdString() << " reads no declared data control";
                EXPECT_EQ(missingFields(data.value(c.data), c.columns), QStringList()) << where.toStdString();
            }
            const QFontMetrics fm(b.widget->font());
            if (!c.caption.isEmpty() && c.at.width > 0 && !qobject_cast<ui::RecordGrid*>(b.widget)) {
                EXPECT_LE(fm.horizontalAdvance(shown(c.caption)), captionRoom(b.widget)) << where.toStdString() << " \""
                                                                                         << c.caption.toStdString() << '"';
                EXPECT_LE(fm.height(), b.widget->height()) << where.toStdString();
            }
            // Column headings may wrap onto two lines; a word is never cut.
            for (const forms::Column& col : c.columns) {
                const int room = platform::twipsToPixels(col.width) - 6;
                for (const QString& word : shown(col.caption).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    EXPECT_LE(fm.horizontalAdvance(word), room) << where.toStdString() << " \"" << col.caption.toStdString() << '"';
                // The 1000 pixels are merely ample height: the rectangle returned is as tall as
                // the wrapped heading needs, and that is held to two lines.
                const QRect wrapped = fm.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, shown(col.caption));
                EXPECT_LE(wrapped.height(), 2 * fm.height()) << where.toStdString() << " \"" << col.caption.toStdString() << '"';
            }
        }
    }
    // Keeps the test from passing when the loop has skipped every screen.
    EXPECT_GE(screens, 2);
}

} // namespace
