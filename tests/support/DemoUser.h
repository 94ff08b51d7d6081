#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>

namespace testsupport {

// Organisation Level Access with a demo user chosen, as an administrator picks one.
inline void chooseDemoUser(QWidget* window)
{
    auto* users = window->findChild<QComboBox*>(QStringLiteral("cboUser"));
    ASSERT_TRUE(users);
    const int at = users->findText(QStringLiteral("dataentry"));
    ASSERT_GE(at, 0);
    users->setCurrentIndex(at);
    emit users->activated(at);
    QCoreApplication::processEvents();
}

} // namespace testsupport
