#pragma once
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace testsupport {

// A shown window of two text boxes, for tests of where the activation and the focus go.
struct TwoBoxWindow {
    QWidget window;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;

    TwoBoxWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
    }
    bool waitActive() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace testsupport
