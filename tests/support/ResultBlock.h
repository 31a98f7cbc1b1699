#pragma once

#include <QByteArray>
#include <QStringList>

// A heat's result block as the timer sends it, from "lane:seconds" finishers in order.
inline QByteArray resultBlock(const QStringList& finishes)
{
    QByteArray b;
    for (const QString& f : finishes) {
        const QStringList p = f.split(':');
        b += "#" + p[0].toLatin1() + " \r";
        b += " " + QByteArray::number(qRound64(p[1].toDouble() * 10000)) + " \r";
    }
    return b + "!";
}
