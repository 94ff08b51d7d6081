#pragma once

#include <QWidget>

namespace zefra {

// The start-up window: one picture on white, no controls. Main shows it without waiting and
// unloads it once the main window stands.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // The start-up artwork, 640 x 470 pixels.
    static QPixmap artwork();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPixmap mPicture;
    bool mbCentred = false;
};

} // namespace zefra
