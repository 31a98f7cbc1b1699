#pragma once

#include "SimOptions.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <atomic>
#include <random>

// A stand-in Korvex II on a pseudo-terminal: answers identification and settings requests,
// takes the settings commands and sends a result block for each heat start.
class KorvexSim
{
public:
    explicit KorvexSim(SimOptions options);
    ~KorvexSim();
    KorvexSim(const KorvexSim&) = delete;
    KorvexSim& operator=(const KorvexSim&) = delete;

    // Opens the pseudo-terminal (and makes the link, log and fixed results ready).
    bool open(QString* error);
    QString deviceName() const { return m_deviceName; }

    // Serves until stop is set or a scripted disconnect; returns the exit code.
    int run(const std::atomic<bool>& stop);

    // The answer to "00": the four settings, the firmware version and LF.
    QByteArray settingsReply() const;
    // The block for the next heat on the lanes of the mask.
    QByteArray resultBlock(int heatLaneMask);
    // A block as a line of the fixed results file: "lane:seconds" finishers in order, or
    // "raw:" and its escaped bytes when it is not a plain list of finishers.
    static QByteArray resultsLine(const QByteArray& block);

private:
    struct Finish
    {
        int lane;
        qint64 tenThousandths;
    };

    void handleLine(const QByteArray& line);
    void send(const QByteArray& bytes);
    QByteArray lineEnd() const;
    QList<Finish> randomFinishes(int lanes);
    static QByteArray blockFor(const QList<Finish>& finishes);
    bool loadResults(QString* error);
    bool loadState(QString* error);
    void saveState();

    SimOptions m_opt;
    int m_master = -1;
    int m_slave = -1; // held open so the line never hangs up between the program's opens
    QString m_deviceName;
    QFile m_log;
    QFile m_sent;
    std::mt19937 m_random;
    QByteArray m_line;
    int m_linesReceived = 0;
    int m_heatNumber = 0;
    QList<QByteArray> m_fixedBlocks; // fixed results still to send, as blocks
    QByteArray m_pendingBlock;
    qint64 m_pendingDueMs = -1;
    bool m_hangUp = false;
};
