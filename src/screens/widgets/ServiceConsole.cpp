/*
 * Shows a dialog with two read-only tables. One lists the serial ports the system reports; the
 * other lists, for each program port number 1..PortMap::MaxPort, the device PortMap gives it and
 * that device's state. refresh fills both tables; it runs once from the constructor and again on
 * each Refresh click, reusing the tables and resetting their row counts.
 */
#include "ServiceConsole.h"

#include "timer/PortMap.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QTableWidget* makeTable(QWidget* parent, const char* name, const QStringList& headings)
{
    // Starts with no rows; the last column stretches to the table's width.
    auto* t = new QTableWidget(0, headings.size(), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void setRow(QTableWidget* t, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        t->setItem(row, c, new QTableWidgetItem(cells[c]));
}
} // namespace

ServiceConsole::ServiceConsole(int connectedPort, QWidget* parent)
    : QDialog(parent), m_connectedPort(connectedPort)
{
    setObjectName("ServiceConsole");
    setWindowTitle("Korvex II - Serial Ports");
    // The dialog deletes itself once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 560);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Serial ports on this computer:", this));
    m_systemPorts =
        makeTable(this, "SystemPorts", {"Port", "Device", "Description", "Maker", "Serial number"});
    layout->addWidget(m_systemPorts);

    // The heading notes when the port environment variable is set.
    const QString source = qEnvironmentVariableIsSet("HEATKEEPER_PORTS")
                               ? "Port numbers (as HEATKEEPER_PORTS sets them):"
                               : "Port numbers:";
    layout->addWidget(new QLabel(source, this));
    m_portMap = makeTable(this, "PortMap", {"Port", "Device", "State"});
    layout->addWidget(m_portMap, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* again = buttons->addButton("Refresh", QDialogButtonBox::ActionRole);
    again->setObjectName("Refresh");
    connect(again, &QPushButton::clicked, this, &ServiceConsole::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);

    refresh();
}

void ServiceConsole::refresh()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    m_systemPorts->setRowCount(ports.size());
    QStringList present;
    for (int i = 0; i < ports.size(); ++i) {
        const QSerialPortInfo& p = ports[i];
        // Device paths are collected so the loop below can decide which mapped devices are
        // present.
        present << p.systemLocation();
        setRow(m_systemPorts, i,
               {p.portName(), p.systemLocation(), p.description(), p.manufacturer(), p.serialNumber()});
    }
    if (ports.isEmpty()) {
        // With no port found, one row says so instead of leaving the table empty.
        m_systemPorts->setRowCount(1);
        setRow(m_systemPorts, 0, {"(none)", QString(), "No serial port was found on this computer."});
    }

    m_portMap->setRowCount(PortMap::MaxPort);
    for (int n = 1; n <= PortMap::MaxPort; ++n) {
        const QString device = PortMap::deviceFor(n);
        QString state;
        // Checked in this order: no mapped device; the connected port, shown as connected whatever
        // the system lists; listed by the system or existing as a file; otherwise not present. For
        // example, port 3 equal to m_connectedPort is shown as connected.
        if (device.isEmpty())
            state = "no device";
        else if (n == m_connectedPort)
            state = "Korvex II connected";
        else if (present.contains(device) || QFileInfo::exists(device))
            state = "present";
        else
            state = "not present";
        // Port n goes to row n - 1 and is labelled "COM n".
        setRow(m_portMap, n - 1, {"COM " + QString::number(n), device, state});
    }
    m_systemPorts->resizeColumnsToContents();
    m_portMap->resizeColumnsToContents();
}
