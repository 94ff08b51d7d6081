#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zefra {

// The database errors window: the error handed in above, the engine's error collection below, one
// entry at a time picked by its number. Esc or the close box closes it; it writes nothing.
class frmDBEngineErrors : public QWidget {
    Q_OBJECT
public:
    explicit frmDBEngineErrors(QWidget* parent = nullptr);

    // Caption, the error handed in, and the numbers of the engine's errors with the first selected.
    void fill(int errNumber, const QString& errSource, const QString& errDescription, const QString& titlePfx);

    QLabel* lblAppError = nullptr;
    QLineEdit* txtAppError_Number = nullptr;
    QLineEdit* txtAppError_Source = nullptr;
    QPlainTextEdit* txtAppError_Description = nullptr;
    QLabel* lblDBError_Number = nullptr;
    QComboBox* cboDBError_Number = nullptr;
    QLineEdit* txtDBError_Source = nullptr;
    QPlainTextEdit* txtDBError_Description = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cboDBError_Number_Click(int index);
};

// Opens a new database errors window modally with the error handed in; returns when it is closed.
void gDBEngineErrors_Show(int vErr_Number, const QString& vsErr_Source, const QString& vsErr_Description,
                          const QString& vTitlePfx);

} // namespace zefra
