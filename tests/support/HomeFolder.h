#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A home folder of the test's own (HOME), without the user's folder settings (XDG_CONFIG_HOME, where
// user-dirs.dirs may name the documents folder); both as they were when this ends.
class HomeFolder {
public:
    HomeFolder()
        : mHome(qgetenv("HOME")), mConfig(qgetenv("XDG_CONFIG_HOME")), mHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(mDir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir.filePath(QStringLiteral(".config"))));
    }
    ~HomeFolder()
    {
        qputenv("HOME", mHome);
        if (mHadConfig)
            qputenv("XDG_CONFIG_HOME", mConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    QString path() const { return mDir.path(); }
    QString filePath(const QString& name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
    QByteArray mHome;
    QByteArray mConfig;
    bool mHadConfig;
};
