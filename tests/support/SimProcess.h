#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A korvex-sim process on a pseudo-terminal, linked at a given path and logging what it
// receives, for tests that want the real peer at the other end of the line.
class SimProcess
{
public:
    SimProcess(const QString& linkPath, const QString& logPath, const QStringList& arguments = {});
    ~SimProcess();

    // False (with the reason in error()) when the simulator did not come up.
    bool start();
    // Ends the simulator at once, as a pulled cable would.
    void kill();
    // Every byte the simulator has received so far.
    QByteArray received() const;
    const QString& device() const { return m_device; }
    const QString& error() const { return m_error; }

private:
    QString m_link;
    QString m_log;
    QStringList m_arguments;
    QProcess m_process;
    QString m_device;
    QString m_error;
};
