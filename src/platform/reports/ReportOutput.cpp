#include "platform/reports/ReportOutput.h"

#include "platform/engine/SavedFile.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace platform::reports {

namespace ui = platform::ui;

namespace {

// The fields of `def` from `from` (a view's name or a statement between brackets), limited by `where`,
// in the report's order.
ReportRows readRows(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& from,
                    const engine::SqlFragment& where, const ReadProgress& progress, bool* stopped)
{
    if (stopped)
        *stopped = false;
    ReportRows rows;
    rows.fields = reportFields(def);
    // Only what the report shows: a record source's other columns are never read.
    QStringList select;
    for (const QString& f : rows.fields)
        select << engine::quoteIdentifier(f);
    engine::SqlFragment sql(QStringLiteral("SELECT ") + (select.isEmpty() ? QStringLiteral("1") : select.join(QStringLiteral(", "))) +
                            QStringLiteral(" FROM "));
    sql += from;
    if (!where.isEmpty())
        sql += engine::SqlFragment(" WHERE (") + where + engine::SqlFragment(")");
    QStringList order;
    for (const QString& f : (def.sectionBy.isEmpty() ? QStringList() : QStringList{def.sectionBy}) + def.groupBy + def.orderBy)
        order << engine::quoteIdentifier(f);
    if (!order.isEmpty())
        sql.append(QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
    // Straight from the statement: each stored text is made into what the report shows once.
    db.readRows(sql, [&](const engine::StoredRow& row) {
        rows.append(row);
        if (progress && rows.size() % kReadProgressEvery == 0 && !progress(rows.size())) {
            if (stopped)
                *stopped = true;
            return false;
        }
        return true;
    });
    return rows;
}

} // namespace

ReportRows fetchRows(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& where,
                     const ReadProgress& progress, bool* stopped)
{
    return readRows(db, def, engine::SqlFragment(engine::quoteIdentifier(def.recordSource)), where, progress, stopped);
}

ReportRows fetchRowsFrom(engine::Database& db, const ReportDefinition& def, const engine::SqlFragment& source,
                         const ReadProgress& progress, bool* stopped)
{
    return readRows(db, def, engine::SqlFragment("(") + source + engine::SqlFragment(")"), {}, progress, stopped);
}

ReportDocument textDocument(const QString& title, const QString& text, QDate runDate)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> cells;
    int columns = 0;
    for (const QString& line : lines) {
        QStringList row;
        for (const QString& cell : line.split(u'\t'))
            row << reportText(cell);
        columns = std::max(columns, int(row.size()));
        cells << row;
    }
    ReportRows rows;
    for (int c = 0; c < columns; ++c)
        rows.fields << QStringLiteral("c%1").arg(c + 1);
    for (const QStringList& row : std::as_const(cells))
        rows.appendTexts(row);
    ReportDefinition def;
    def.name = QStringLiteral("text");
    def.title = title;
    for (const QString& field : rows.fields)
        def.columns << ReportColumn{field, QString(), 1};
    return ReportDocument(std::move(def), std::move(rows), runDate);
}

bool writePdf(const ReportDocument& doc, const QString& path, QString* error, const ReportDocument::Progress& progress)
{
    // Reports hold personal data and lie in the installation's shared folder: the installation's group
    // and a data file's mode.
    engine::SavedFile file(path);
    if (const QString why = file.open(); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    {
        QPdfWriter writer(&file.device());
        // Fine enough that shapes drawn on its grid (the MaxiCode's hexagons) print as drawn.
        writer.setResolution(1200);
        writer.setTitle(doc.definition().title);
        writer.setCreator(QStringLiteral("Corvantis"));
        bool stopped = false;
        const auto counted = [&](int done, int pages) { return !progress || (stopped = !progress(done, pages)) == false; };
        if (!doc.render(writer, counted)) {
            file.cancel();
            if (error)
                *error = stopped ? QStringLiteral("The report was cancelled.") : QStringLiteral("The report could not be drawn.");
            return false;
        }
    }
    if (const QString why = file.commit(); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool printDocument(const ReportDocument& doc, QPrinter& printer, const ReportDocument::Progress& progress)
{
    printer.setDocName(doc.definition().title);
    return doc.render(printer, progress);
}

namespace {

// Draws the pages one under the other at the chosen zoom, each only when it comes into view.
class PreviewPages : public QWidget {
public:
    explicit PreviewPages(const ReportDocument& doc) : mDoc(doc) { setZoom(1.0); }
    const ReportDocument& document() const { return mDoc; }
    double zoom() const { return mZoom; }
    void setZoom(double zoom)
    {
        mZoom = std::clamp(zoom, 0.25, 4.0);
        const QSizeF page = mDoc.pageSize() * mZoom;
        setFixedSize(int(page.width()) + 2 * kGap, (int(page.height()) + kGap) * mDoc.pageCount() + kGap);
        update();
    }
    // The zoom at which a page and its margins take at most `width` pixels.
    double zoomForWidth(int width) const { return (width - 2 * kGap - 1) / mDoc.pageSize().width(); }

    static constexpr Qt::GlobalColor kDesk = Qt::gray;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kGap = 12;
    ReportDocument mDoc;
    double mZoom = 1.0;
};

void PreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(rect(), kDesk);
    const QSizeF page = mDoc.pageSize() * mZoom;
    const int step = int(page.height()) + kGap;
    const QRect area = event->rect();
    for (int i = std::max(0, area.top() / step); i < mDoc.pageCount() && i * step <= area.bottom(); ++i) {
        const QRectF sheet(kGap, kGap + i * step, page.width(), page.height());
        p.fillRect(sheet, Qt::white);
        p.save();
        p.translate(sheet.topLeft());
        p.scale(mZoom, mZoom);
        mDoc.paintPage(p, i);
        p.restore();
    }
}

QPushButton* toolButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QPointer<QWidget> gPreview;

// Pages written from the preview (a PDF file, a printer) as the program's other long jobs run: the
// pages told on the window's progress line, the window repainting and answering the window system
// meanwhile, no click or key taken until the last page is out.
bool pagesJob(ui::ProgressLine* line, const std::function<bool(const ReportDocument::Progress&)>& write)
{
    bool written = false;
    {
        ui::LongJob job(line->shower());
        written = write([&job](int done, int pages) {
            job.step(done, pages);
            return true;
        });
    }
    line->finish();
    return written;
}

// A window's frame as the window manager has put it around the window (nothing before that).
QMargins frameOf(const QWidget* window) { return gFrame_Between(window->frameGeometry(), window->geometry()); }

QMargins largerOf(const QMargins& a, const QMargins& b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

// The window manager puts its frame on a window only once it is shown: at the first paint (the
// window is on the screen, its frame known) a window that runs out of the room with the frame it
// really has is fitted again. Then the user places it.
class KeepOnScreen : public QObject {
public:
    KeepOnScreen(QWidget* window, const QRect& room, const QRect& over, const QMargins& assumed)
        : QObject(window), mWindow(window), mRoom(room), mOver(over), mAssumed(assumed)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWindow && event->type() == QEvent::Paint) {
            mWindow->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fit()
    {
        const QMargins frame = frameOf(mWindow);
        if (!mRoom.contains(mWindow->frameGeometry()))
            mWindow->setGeometry(gPreview_Place(mRoom, largerOf(frame, mAssumed), mWindow->size(), mOver,
                                                mWindow->geometry().topLeft()));
        deleteLater();
    }

    QWidget* mWindow;
    QRect mRoom;
    QRect mOver;
    QMargins mAssumed;
};

void keepOnScreen(QWidget* window, const QRect& room, const QRect& over, const QMargins& assumed)
{
    window->installEventFilter(new KeepOnScreen(window, room, over, assumed));
}

} // namespace

QMargins gFrame_Between(const QRect& outer, const QRect& inner)
{
    if (!outer.isValid() || !inner.isValid() || !outer.contains(inner))
        return {};
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom()};
}

QRect gPreview_Place(const QRect& room, const QMargins& frame, QSize client, const QRect& over, QPoint at)
{
    const QSize most(room.width() - frame.left() - frame.right(), room.height() - frame.top() - frame.bottom());
    client = client.boundedTo(most).expandedTo(QSize(1, 1));
    QRect outer(QPoint(), client.grownBy(frame));
    if (over.isValid())
        outer.moveCenter(over.center());
    else
        outer.moveTopLeft(at - QPoint(frame.left(), frame.top()));
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

QString gsPdf_SaveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QWidget* showPreview(const ReportDocument& doc, const QRect& over, const QMargins& assumedFrame)
{
    closePreview();
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("rptPreview_") + doc.definition().name);
    window->setWindowTitle(doc.definition().title);
    auto* layout = new QVBoxLayout(window);
    auto* tools = new QHBoxLayout;
    QPushButton* print = toolButton(window, "cmdPrint", "&Print");
    QPushButton* save = toolButton(window, "cmdSavePdf", "&Save as PDF");
    QPushButton* zoomOut = toolButton(window, "cmdZoomOut", "Zoom &Out");
    QPushButton* zoomIn = toolButton(window, "cmdZoomIn", "Zoom &In");
    auto* zoomText = new QLabel(QStringLiteral("100%"), window);
    zoomText->setObjectName(QStringLiteral("lblZoom"));
    for (QWidget* w : {static_cast<QWidget*>(print), static_cast<QWidget*>(save), static_cast<QWidget*>(zoomOut),
                       static_cast<QWidget*>(zoomIn), static_cast<QWidget*>(zoomText)})
        tools->addWidget(w);
    tools->addStretch();
    auto* status = new QLabel(QStringLiteral("%1 page(s)").arg(doc.pageCount()), window);
    status->setObjectName(QStringLiteral("lblPages"));
    auto* progress = new ui::ProgressLine(QStringLiteral("pages"), window);
    auto* scroll = new QScrollArea(window);
    auto* pages = new PreviewPages(doc);
    pages->setObjectName(QStringLiteral("pgPreview"));
    scroll->setWidget(pages);
    // The pages lie on the desk, which fills the view around them however wide the window is.
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette desk = scroll->viewport()->palette();
    desk.setColor(QPalette::Base, PreviewPages::kDesk);
    desk.setColor(QPalette::Window, PreviewPages::kDesk);
    scroll->viewport()->setPalette(desk);
    layout->addLayout(tools);
    layout->addWidget(scroll);
    layout->addWidget(status);
    layout->addWidget(progress);
    const auto zoomTo = [pages, zoomText](double zoom) {
        pages->setZoom(zoom);
        zoomText->setText(QStringLiteral("%1%").arg(qRound(pages->zoom() * 100)));
    };
    const auto zoomBy = [pages, zoomTo](double factor) { zoomTo(pages->zoom() * factor); };
    QObject::connect(zoomIn, &QPushButton::clicked, window, [zoomBy] { zoomBy(1.25); });
    QObject::connect(zoomOut, &QPushButton::clicked, window, [zoomBy] { zoomBy(0.8); });
    QObject::connect(print, &QPushButton::clicked, window, [pages, progress] {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            ui::msgBox(QStringLiteral("No printer is defined for this computer: use Save as PDF."), ui::OKOnly | ui::Exclamation);
            return;
        }
        // The pages' own copy (the rows are shared, not copied): the job needs nothing of the window.
        const ReportDocument shown = pages->document();
        QPrinter printer;
        if (!pagesJob(progress, [&](const ReportDocument::Progress& step) { return printDocument(shown, printer, step); }))
            ui::msgBox(QStringLiteral("The report could not be sent to the printer."), ui::OKOnly | ui::Critical);
    });
    QObject::connect(save, &QPushButton::clicked, window, [pages, progress] {
        const ReportDocument shown = pages->document();
        const QString name = shown.definition().name + u'_' + shown.runDate().toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral(".pdf");
        const QString proposed = QDir(gsPdf_SaveFolder()).filePath(name);
        // The proposed name is the same all day: replacing a file is asked first.
        const ui::FileDialogResult chosen = ui::showSave({.title = QStringLiteral("Save as PDF"),
                                                          .initialDir = proposed,
                                                          .filter = QStringLiteral("PDF files (*.pdf)|*.pdf"),
                                                          .flags = ui::kFileOverwritePrompt});
        if (chosen.path.isEmpty())
            return;
        QString path = chosen.path;
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        QString error;
        if (!pagesJob(progress, [&](const ReportDocument::Progress& step) { return writePdf(shown, path, &error, step); }))
            ui::msgBox(QStringLiteral("The report could not be written to '%1': %2").arg(path, error), ui::OKOnly | ui::Critical);
        else
            ui::msgBox(QStringLiteral("The report was saved to\n%1").arg(QDir::toNativeSeparators(path)), ui::OKOnly | ui::Information);
    });
    // A landscape page is wider than a portrait one: the window takes the page's whole width where
    // the screen has room for it, else the zoom that shows that width; never more than the screen,
    // its frame counted.
    window->ensurePolished();
    // Where the platform knows a window's frame before it is shown, that frame counts as well.
    window->winId();
    const QMargins frame = largerOf(assumedFrame, frameOf(window));
    const QScreen* screen = over.isValid() ? QGuiApplication::screenAt(over.center()) : nullptr;
    if (!screen)
        screen = window->screen();
    QSize client(680, 800);
    QRect room;
    if (screen) {
        room = screen->availableGeometry();
        const QMargins margins = layout->contentsMargins();
        const int chrome = margins.left() + margins.right() + 2 * scroll->frameWidth() +
                           scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        const int widest = room.width() - frame.left() - frame.right();
        int width = std::max(680, pages->width() + chrome);
        if (width > widest) {
            zoomTo(pages->zoomForWidth(widest - chrome));
            width = widest;
        }
        client = QSize(width, std::min(800, room.height() - frame.top() - frame.bottom()));
        if (over.isValid())
            window->setGeometry(gPreview_Place(room, frame, client, over, QPoint()));
        else
            window->resize(client); // where the window manager puts it
    } else {
        window->resize(client);
    }
    window->show();
    if (room.isValid())
        keepOnScreen(window, room, over, frame);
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
