#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

// Sets an environment variable for the length of a scope; as it was (or unset) when the scope ends.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const QByteArray& value)
        : mName(name), mBefore(qgetenv(name)), mHad(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentSetting()
    {
        if (mHad)
            qputenv(mName, mBefore);
        else
            qunsetenv(mName);
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* mName;
    QByteArray mBefore;
    bool mHad;
};

} // namespace testsupport
