#pragma once

#include <QString>

// Port numbers 1..20 as the program names them ("COM 7") and the device behind each.
class PortMap
{
public:
    static constexpr int MaxPort = 20;

    // The device for a port number; empty when the number has none. HEATKEEPER_PORTS
    // (device paths separated by ";", the first being port 1) replaces the built-in table.
    static QString deviceFor(int portNumber);
    // The built-in table for this system, ignoring HEATKEEPER_PORTS.
    static QString builtInDeviceFor(int portNumber);
};
