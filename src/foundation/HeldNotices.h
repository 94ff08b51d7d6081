#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace zefra {

// Messages held back while a write unit holds the database's write lock, and shown once it is
// committed: a box open inside the unit would keep every other workstation's save waiting for a
// person until it failed.
class HeldNotices {
public:
    void add(std::function<void()> box);
    // gError_Handler for the engine or program error being handled (call it in its catch block),
    // shown later with the engine's errors as the failure left them.
    void addErrorHandler(const QString& source);
    bool isEmpty() const { return mBoxes.isEmpty(); }
    void clear() { mBoxes.clear(); }
    // Shows them in order. They are taken first, so a save that one of them leads to holds its own.
    void show();

private:
    QList<std::function<void()>> mBoxes;
};

} // namespace zefra
