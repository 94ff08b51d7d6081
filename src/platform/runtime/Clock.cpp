/*
 * Holds one clock for the whole process, which either follows the system time or stands at a
 * stored moment, and reports each change to listeners. Every change takes the same path: the state
 * is altered under the mutex, the lock is released, then notify runs the listeners. That order
 * matters because the mutex is not recursive, so a listener that asks for the time while it was
 * still held would deadlock.
 */
#include "platform/runtime/Clock.h"

#include <map>
#include <mutex>

namespace platform::runtime {

namespace {

struct ClockState {
    std::mutex mutex;
    bool frozen = false;
    QDateTime frozenAt;
    int nextId = 1;
    std::map<int, Clock::Listener> listeners;
};

ClockState& state()
{
    // Built on first use, so the clock already works for code that runs during static
    // initialisation.
    static ClockState s;
    return s;
}

void notify(Clock::Change change, const QDateTime& before, const QDateTime& after)
{
    // Copy first: a listener may add or remove listeners.
    std::map<int, Clock::Listener> listeners;
    {
        std::lock_guard lock(state().mutex);
        listeners = state().listeners;
    }
    // Runs in id order, the order of registration. A listener removed during this round is still
    // called, since the copy holds it.
    for (auto& [id, listener] : listeners)
        listener(change, before, after);
}

} // namespace

QDateTime Clock::now()
{
    std::lock_guard lock(state().mutex);
    if (state().frozen)
        return state().frozenAt;
    // Whole milliseconds, local time: what the program shows and stores.
    return QDateTime::currentDateTime();
}

QDate Clock::today() { return now().date(); }

void Clock::set(const QDateTime& when)
{
    // now() takes the mutex itself, so it has to run before the lock below.
    const QDateTime before = now();
    bool wasFrozen;
    {
        std::lock_guard lock(state().mutex);
        wasFrozen = state().frozen;
        state().frozen = true;
        state().frozenAt = when;
    }
    notify(wasFrozen ? Change::Jump : Change::Freeze, before, when);
}

void Clock::advanceTo(const QDateTime& when)
{
    QDateTime before;
    {
        std::lock_guard lock(state().mutex);
        if (!state().frozen)
            return;
        before = state().frozenAt;
        state().frozenAt = when;
    }
    notify(Change::Advance, before, when);
}

void Clock::useRealTime()
{
    QDateTime before;
    {
        std::lock_guard lock(state().mutex);
        if (!state().frozen)
            return;
        before = state().frozenAt;
        state().frozen = false;
    }
    notify(Change::Thaw, before, QDateTime::currentDateTime());
}

bool Clock::isFrozen()
{
    std::lock_guard lock(state().mutex);
    return state().frozen;
}

int Clock::addListener(Listener listener)
{
    std::lock_guard lock(state().mutex);
    // Ids count up from 1 and are not handed out again, so a stale id cannot remove a later
    // listener.
    const int id = state().nextId++;
    state().listeners.emplace(id, std::move(listener));
    return id;
}

void Clock::removeListener(int id)
{
    std::lock_guard lock(state().mutex);
    state().listeners.erase(id);
}

} // namespace platform::runtime
