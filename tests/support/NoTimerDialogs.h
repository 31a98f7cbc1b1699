#pragma once

#include "support/ScriptedDialogs.h"

#include <QStringList>

// Scripted dialogs for a program started without a timer: the search's question about the
// missing timer is answered Ignore (data entry goes on without one) and noted in
// timerQuestions; every other question is answered from the script.
class NoTimerDialogs : public ScriptedDialogs
{
public:
    using ScriptedDialogs::confirm;
    Button confirm(const QString& text, const QList<Button>& buttons) override
    {
        if (!isTimerQuestion(text))
            return ScriptedDialogs::confirm(text, buttons);
        timerQuestions << text;
        return Button::Ignore;
    }

    static bool isTimerQuestion(const QString& text) { return text.startsWith("Expected Com Port"); }

    QStringList timerQuestions;
};
