#pragma once

#include "foundation/ShellDialog.h"
#include "foundation/TimeSteps.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class Timer;
}

namespace zefra {

// The reusable time panel: hours, minutes and seconds stepped with arrows, in 12-hour or 24-hour
// notation. Shown through gvTimePanel_Show; Cancel leaves cmdDone disabled.
class frmTimePanel : public ShellDialog {
    Q_OBJECT
public:
    explicit frmTimePanel(QWidget* parent = nullptr);

    QString psTime; // in: the time to show (empty: now); out after Done: "hh:nn:ss[ AM|PM]"

    QFrame* fraTime = nullptr;
    QLineEdit* txtTime_HH = nullptr;
    QLineEdit* txtTime_MM = nullptr;
    QLineEdit* txtTime_SS = nullptr;
    QLabel* lblSeparator_hhmm = nullptr;
    QLabel* lblSeparator_mmss = nullptr;
    ClickLabel* lblTime_HH = nullptr;
    ClickLabel* lblTime_MM = nullptr;
    ClickLabel* lblTime_SS = nullptr;
    ClickLabel* lblHours = nullptr;
    ClickLabel* lblMinutes = nullptr;
    ClickLabel* lblSeconds = nullptr;
    QFrame* fraTime_AmPm = nullptr;
    QRadioButton* optTime_Am = nullptr;
    QRadioButton* optTime_Pm = nullptr;
    QRadioButton* optTimeFmt_12Hrs = nullptr;
    QRadioButton* optTimeFmt_24Hrs = nullptr;
    ClickLabel* imgAdjustTimeUp = nullptr;
    ClickLabel* imgAdjustTimeDown = nullptr;
    platform::ui::Timer* tmrAdjustTime = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The field the arrows act on: the first whose strip is red.
    timepanel::Field currentField() const;

protected:
    void firstActivation() override;
    void cancelRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mLoad();
    void mTimeFormat_Apply(bool twentyFourHours);
    void mTimeField_Highlight(timepanel::Field field);
    void mTimeField_Unhighlight(timepanel::Field field);
    void mArrowPressed(bool up, Qt::MouseButton button);
    void mArrowReleased(bool up);
    void mArrowClicked(bool up);
    void mAdjustTime(bool up);
    bool mFieldKey(timepanel::Field field, int key);
    QLineEdit* mBox(timepanel::Field field) const;
    ClickLabel* mStrip(timepanel::Field field) const;
    ClickLabel* mCaption(timepanel::Field field) const;

    timepanel::Field miCurrentField = timepanel::Field::None;
    bool mbRightButton = false;
    QString msDirection;
    bool mbFormat24 = false;
    QPixmap mArrowUp[2];
    QPixmap mArrowDown[2];
};

} // namespace zefra
