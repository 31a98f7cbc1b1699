#pragma once

#include <QByteArray>
#include <QString>

// The serial line as the timer link uses it: a selected port number (0 = none), open,
// write, "is a character waiting", read one character. Tests and tools can stand in.
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // Selects port 0..20; an open port is closed first. 0 leaves no port selected.
    virtual void select(int portNumber) = 0;
    virtual int portNumber() const = 0;
    // Opens the selected port at 9600 8-N-1; false when there is no such device or it
    // cannot be opened.
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Writes the bytes and waits until they are handed to the device; false on any failure.
    virtual bool write(const QByteArray& bytes) = 0;
    // Whether a received character is waiting.
    virtual bool charReady() = 0;
    // Reads one waiting character (only after charReady() said so).
    virtual char readChar() = 0;
    // True once the line has failed since it was opened (read or resource error).
    virtual bool failed() const = 0;
    // What went wrong last, for diagnostics.
    virtual QString errorText() const = 0;
};
