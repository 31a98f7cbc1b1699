/*
 * Parses the options, opens the simulator, prints its device name on stdout and runs it until
 * SIGTERM, SIGINT or SIGHUP sets a shared stop flag.
 */
#include "KorvexSim.h"

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int)
{
    g_stop = true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimOptions options;
    QString error;
    if (!options.parse(app.arguments(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // Parse fails with the usage text on --help, which exits 0; any other error exits 2.
        return error.contains("Usage") ? 0 : 2;
    }
    KorvexSim sim(options);
    if (!sim.open(&error)) {
        std::fprintf(stderr, "korvex-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);
    // The first line is the device to open; whoever started us reads it.
    std::printf("%s\n", qPrintable(sim.deviceName()));
    // When stdout is a pipe it is fully buffered, so without the flush the starter might not get
    // the device name.
    std::fflush(stdout);
    return sim.run(g_stop);
}
