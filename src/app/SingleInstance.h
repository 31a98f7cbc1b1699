#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

// One running Heatkeeper per data folder. A second start asks the first to come to the
// front and ends without showing anything.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; false when another one runs (it has been asked to restore).
    bool claim();

    static constexpr const char* kRestoreRequest = "restore";

signals:
    void restoreRequested();

private:
    QString serverName() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
