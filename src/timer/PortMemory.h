#pragma once

#include <QString>

// Where the port the timer was last found on is remembered: the eighth character of the
// program-level settings name ("A" = port 1 .. "T" = port 20).
class PortMemory
{
public:
    virtual ~PortMemory() = default;

    // The settings name as stored now.
    virtual QString loadName() = 0;
    // Stores a new settings name.
    virtual void storeName(const QString& name) = 0;

    // The port a settings name remembers; port 1 when its eighth character is missing or
    // not one of "A".."T".
    static int portFromName(const QString& name);
    // The name with the port's letter in its eighth place: a 7-character name grows by the
    // letter, a shorter one is first padded with spaces, a longer one has its eighth
    // character replaced.
    static QString nameWithPort(const QString& name, int portNumber);
};
