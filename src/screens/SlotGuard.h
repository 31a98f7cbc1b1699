#pragma once

#include "core/Dialogs.h"
#include "core/HkError.h"

#include <concepts>
#include <exception>
#include <utility>

// Every slot and event filter of a screen runs its work through this: Qt's event delivery is
// built without exceptions, so one crossing it skips Qt's own clean-up. The error is shown
// here and the program goes on. Returns false when the work ended in an error.
template <class Work> bool guardSlot(Dialogs& dialogs, Work&& work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const HkError& e) {
        dialogs.critical(e.message());
    } catch (const std::exception& e) {
        dialogs.critical(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// The slot to connect a signal to: `work` runs through guardSlot and takes as many of the
// signal's arguments as it accepts.
template <class Work> auto guarded(Dialogs& dialogs, Work work)
{
    return [&dialogs,
            work = std::move(work) ](auto&&... args) requires std::invocable<const Work&, decltype(args)...>
    {
        guardSlot(dialogs, [&] { work(std::forward<decltype(args)>(args)...); });
    };
}

// The same for a member function of `receiver`; what it returns is not needed.
template <class Receiver, class Result, class... Args>
auto guarded(Dialogs& dialogs, Receiver* receiver, Result (Receiver::*slot)(Args...))
{
    return
        [&dialogs, receiver, slot](Args... args) { guardSlot(dialogs, [&] { (receiver->*slot)(args...); }); };
}
