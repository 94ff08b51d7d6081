#pragma once

#include "foundation/CalendarMath.h"
#include "foundation/ShellDialog.h"

#include <QDate>
#include <QList>

class QFrame;
class QPushButton;

namespace zefra {

// The reusable calendar: shows a month, steps by month and year, takes typed entries, and hands
// back the chosen date in psResultFormat. Shown through gsDatePanel_Show.
class frmDatePanel : public ShellDialog {
    Q_OBJECT
public:
    explicit frmDatePanel(QWidget* parent = nullptr);

    QString psDate;         // in: the date to show (not a date: today); out: the chosen date, "" after Cancel
    QString psResultFormat; // empty: "mm/dd/yyyy"

    QDate currentDate() const { return mvDate; }

    QFrame* fraDate = nullptr;
    ClickLabel* lblDateValue = nullptr;
    QPushButton* cmdDateYearDec = nullptr;
    QPushButton* cmdDateYearInc = nullptr;
    ClickLabel* lblDateYear = nullptr;
    QPushButton* cmdDateMonthDec = nullptr;
    QPushButton* cmdDateMonthInc = nullptr;
    ClickLabel* lblDateMonth = nullptr;
    QList<QLabel*> lblDOW;         // 0 to 6
    QFrame* fraDOMContainer = nullptr;
    QList<ClickLabel*> lblDOM;     // index 0 unused; cells 1 to 42
    QFrame* linDateBottom = nullptr;
    QFrame* fraJulian = nullptr;
    ClickLabel* lblDateJulDay = nullptr;
    ClickLabel* lblDateJulDaysLeft = nullptr;
    ClickLabel* lblDateSerial = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdCancel = nullptr;
    ClickLabel* lblMoreDateInfo = nullptr;

protected:
    void firstActivation() override;
    void cancelRequested() override;
    bool previewKey(QKeyEvent* event) override;

private:
    void mDisplayDate();
    void mSetDate(const std::optional<QDate>& date);
    void mTypedEntry(calendar::DateEntry kind);
    void mDomNavigateWithKeyboard(int key);
    void mShowDateFormats(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mMoreDateInfo();
    void mDone();
    void mCancel();

    QDate mvDate;
    QColor mNormalBack;
    QColor mNormalFore;
};

} // namespace zefra
