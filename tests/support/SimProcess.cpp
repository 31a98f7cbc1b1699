/*
 * Runs the simulator executable named by KORVEX_SIM_EXE, adding the link and log paths to the
 * caller's arguments. start blocks until the process has printed its device name and made the
 * link; received reads the log file afresh on each call.
 */
#include "SimProcess.h"

#include <QFile>
#include <QFileInfo>

SimProcess::SimProcess(const QString& linkPath, const QString& logPath, const QStringList& arguments)
    : m_link(linkPath), m_log(logPath), m_arguments(arguments)
{
}

SimProcess::~SimProcess()
{
    // Asks the process to end first; one still running after three seconds is killed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SimProcess::start()
{
    QStringList args = m_arguments;
    args << "--link" << m_link << "--log" << m_log;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(KORVEX_SIM_EXE, args);
    if (!m_process.waitForStarted(5000)) {
        m_error = "korvex-sim did not start: " + m_process.errorString();
        return false;
    }
    // Each wait allows five seconds for the first output line; no output in time counts as a
    // failed start, with stderr as the reason.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(5000)) {
            m_error =
                "korvex-sim printed no device: " + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (!QFileInfo(m_link).isSymLink()) {
        m_error = "korvex-sim made no link at " + m_link;
        return false;
    }
    return true;
}

void SimProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

QByteArray SimProcess::received() const
{
    QFile f(m_log);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
