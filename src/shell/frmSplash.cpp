#include "shell/frmSplash.h"

#include "foundation/FormHelpers.h"
#include "platform/runtime/Twips.h"

#include <QLinearGradient>
#include <QPainter>

namespace zefra {

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::Window), mPicture(artwork())
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Zefra Start Up Screen"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // 9585 x 7020 twips: the picture's last column and last two rows fall outside.
    resize(platform::twipsToPixels(9585), platform::twipsToPixels(7020));
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!mbCentred) {
        mbCentred = true;
        gCenterForm(this);
    }
}

QPixmap frmSplash::artwork()
{
    QPixmap picture(640, 470);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The names stand in the top band and the progress line near the bottom: the log-on box,
    // centred on the screen as the splash is, covers the middle.
    QLinearGradient band(0, 0, 640, 0);
    band.setColorAt(0, QColor(0x1F, 0x3A, 0x5F));
    band.setColorAt(1, QColor(0x3C, 0x6E, 0x91));
    p.fillRect(QRect(0, 10, 640, 140), band);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 15, 640, 85), Qt::AlignCenter, QStringLiteral("Corvantis"));
    QFont subtitle(QStringLiteral("DejaVu Sans"), 14);
    p.setFont(subtitle);
    p.drawText(QRect(0, 100, 640, 45), Qt::AlignCenter, QStringLiteral("Incident qualification records"));
    p.setPen(QColor(0x1F, 0x3A, 0x5F));
    p.drawText(QRect(0, 400, 640, 40), Qt::AlignCenter, QStringLiteral("Starting Zefra..."));
    return picture;
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, mPicture);
}

} // namespace zefra
