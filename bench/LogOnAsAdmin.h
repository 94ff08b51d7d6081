#pragma once

// For benchmarks that start the whole program: its log-on answered as the demo's administrator
// would, in a process of its own name, and an end the program asks for leaves the process running.
#include "app/Startup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Terminator.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace bench {

// The log-on window answered as the administrator; false for another window.
inline bool answerLogOn(QWidget* w)
{
    if (w->objectName() != u"frmLogonAndPassword")
        return false;
    w->findChild<QLineEdit*>(QStringLiteral("txtUser_Id"))->setText(QStringLiteral("admin"));
    w->findChild<QLineEdit*>(QStringLiteral("txtCurrentPassword"))->setText(QStringLiteral("admin"));
    w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    return true;
}

inline void logOnAsAdminWhenAsked()
{
    zefra::gInit_SetInstanceName(QStringLiteral("corvantis-bench-%1").arg(QCoreApplication::applicationPid()));
    platform::ui::setTerminator([](int) {});
    platform::ui::setModalHook([](QWidget* w) { answerLogOn(w); });
}

} // namespace bench
