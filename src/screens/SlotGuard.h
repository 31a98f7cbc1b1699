#pragma once

#include "core/Dialogs.h"
#include "core/HkError.h"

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
