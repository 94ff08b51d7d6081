#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// One running program per user account: the first start listens on a local socket, a later start
// asks it to activate its main window and ends.
namespace zefra {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Alone,     // no running instance; this one now answers later starts
        Activated, // the running instance activated its window and took the keys
        NoWindow,  // an instance runs but no window of it answered
    };

    // The running instance's answer to a later start: activate the main window and deliver the keys;
    // false when there is no window to activate.
    using Activator = std::function<bool(const QString& keys)>;

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running instance to activate itself with the keys, waiting at most timeoutMs for its
    // answer; with none running, starts listening.
    Outcome check(const QString& keys, int timeoutMs = 5000);
    void setActivator(Activator activator) { mActivator = std::move(activator); }
    bool isListening() const;

    // The socket name of this user account's instance.
    static QString defaultName();

private:
    void mServe();
    bool mClaim();
    QString mName;
    int mClaimFd = -1;
    QString mClaimPath;
    QLocalServer* mServer = nullptr;
    Activator mActivator;
};

} // namespace zefra
