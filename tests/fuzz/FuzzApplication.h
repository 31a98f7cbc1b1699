#pragma once

#include <QCoreApplication>

// The SQL driver needs an application object; a harness makes one, once, before its race.
struct FuzzApplication
{
    int argc = 1;
    char arg0[16] = "fuzz";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
};
