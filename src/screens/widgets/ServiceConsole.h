#pragma once

#include <QDialog>

class QTableWidget;

// The service console: the serial ports this system has, and which device each of the
// program's port numbers 1..20 stands for, so a technician can see where the timer should be.
class ServiceConsole : public QDialog
{
    Q_OBJECT
public:
    // connectedPort: the port the timer answers on, 0 when none.
    explicit ServiceConsole(int connectedPort, QWidget* parent = nullptr);

    // Reads the ports again (a cable plugged in since).
    void refresh();

    QTableWidget* systemPorts() const { return m_systemPorts; }
    QTableWidget* portMap() const { return m_portMap; }

private:
    int m_connectedPort = 0;
    QTableWidget* m_systemPorts = nullptr;
    QTableWidget* m_portMap = nullptr;
};
