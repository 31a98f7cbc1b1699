/*
 * Keeps one process per data folder. claim takes a lock file in the folder and, on success,
 * listens on a local server whose name comes from the folder. When the lock is held, claim sends
 * kRestoreRequest to that server and returns false. A client that sends the request makes the
 * server emit restoreRequested.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_folder(QDir(dataFolder).absolutePath())
{
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::serverName() const
{
    // Lower-casing before hashing gives folder spellings that differ only in case the same server
    // name. 16 hex digits of the SHA-1 keep that name short.
    const QByteArray hash =
        QCryptographicHash::hash(m_folder.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return "Korvex II-" + QString::fromLatin1(hash);
}

bool SingleInstance::claim()
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(".heatkeeper.lock"));
    // A stale time of 0 turns off the age-based stale check, so a long-running first instance
    // never has its lock taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(1000)) {
            socket.write(kRestoreRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return false;
    }
    // Removes a leftover server from a process that ended without closing it, which could
    // otherwise make listen fail.
    QLocalServer::removeServer(serverName());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(serverName());
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server.nextPendingConnection()) {
            // check also runs at once, for bytes that arrived before readyRead was connected.
            // Fewer bytes than the request are left waiting for more.
            auto check = [this, s] {
                if (s->bytesAvailable() >= qint64(qstrlen(kRestoreRequest)) &&
                    s->readAll().startsWith(kRestoreRequest))
                    emit restoreRequested();
            };
            connect(s, &QLocalSocket::readyRead, this, check);
            check();
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}
