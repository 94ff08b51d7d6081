#include "platform/reports/ReportOutput.h"

#include "platform/runtime/SharedFiles.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace platform::reports {

ReportRows fetchRows(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& where)
{
    engine::SqlFragment sql(QStringLiteral("SELECT * FROM ") + engine::quoteIdentifier(def.recordSource));
    if (!where.isEmpty())
        sql += engine::SqlFragment(" WHERE (") + where + engine::SqlFragment(")");
    QStringList order;
    for (const QString& f : def.groupBy + def.orderBy)
        order << engine::quoteIdentifier(f);
    if (!order.isEmpty())
        sql.append(QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
    engine::Recordset rs = db.openRecordset(sql, engine::dbOpenForwardOnly);
    ReportRows rows;
    const int n = rs.fieldCount();
    for (int i = 0; i < n; ++i)
        rows.fields << rs.field(i).name();
    for (; !rs.eof(); rs.moveNext()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << rs.value(i);
        rows.rows << values;
    }
    rs.close();
    return rows;
}

bool writePdf(const ReportDocument& doc, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(doc.definition().title);
        writer.setCreator(QStringLiteral("Corvantis"));
        if (!doc.render(writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("The report could not be drawn.");
            return false;
        }
    }
    // Reports hold personal data and lie in the installation's shared folder.
    if (const QString why = runtime::gsShare_File(path, runtime::ShareRole::Data, static_cast<int>(file.handle()));
        !why.isEmpty()) {
        file.cancelWriting();
        if (error)
            *error = why;
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool printDocument(const ReportDocument& doc, QPrinter& printer)
{
    printer.setDocName(doc.definition().title);
    return doc.render(printer);
}

namespace {

// Draws the pages one under the other, each only when it comes into view.
class PreviewPages : public QWidget {
public:
    explicit PreviewPages(const ReportDocument& doc) : mDoc(doc)
    {
        const QSizeF page = mDoc.pageSize();
        setFixedSize(int(page.width()) + 2 * kGap, (int(page.height()) + kGap) * mDoc.pageCount() + kGap);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kGap = 12;
    ReportDocument mDoc;
};

void PreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::gray);
    const QSizeF page = mDoc.pageSize();
    const int step = int(page.height()) + kGap;
    const QRect area = event->rect();
    for (int i = std::max(0, area.top() / step); i < mDoc.pageCount() && i * step <= area.bottom(); ++i) {
        const QRectF sheet(kGap, kGap + i * step, page.width(), page.height());
        p.fillRect(sheet, Qt::white);
        p.save();
        p.translate(sheet.topLeft());
        mDoc.paintPage(p, i);
        p.restore();
    }
}

QPointer<QWidget> gPreview;

} // namespace

QWidget* showPreview(const ReportDocument& doc)
{
    closePreview();
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("rptPreview_") + doc.definition().name);
    window->setWindowTitle(doc.definition().title);
    auto* layout = new QVBoxLayout(window);
    auto* status = new QLabel(QStringLiteral("%1 page(s)").arg(doc.pageCount()), window);
    status->setObjectName(QStringLiteral("lblPages"));
    auto* scroll = new QScrollArea(window);
    scroll->setWidget(new PreviewPages(doc));
    layout->addWidget(scroll);
    layout->addWidget(status);
    window->resize(680, 800);
    window->show();
    window->raise();
    window->activateWindow();
    gPreview = window;
    return window;
}

QWidget* currentPreview() { return gPreview.data(); }

void closePreview()
{
    if (gPreview)
        gPreview->close();
    gPreview = nullptr;
}

} // namespace platform::reports
