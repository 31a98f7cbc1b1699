#pragma once

#include <QCollator>
#include <QLocale>

// Names as people sort them: letters of the language, case ignored, numbers by value ("Den 2"
// before "Den 10"). Racers, teams and award lists all sort this one way.
class NameOrder
{
public:
    static QCollator collator(const QLocale& locale = QLocale())
    {
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }
};
