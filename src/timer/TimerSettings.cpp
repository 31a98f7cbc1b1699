/*
 * Decodes the timer's settings reply into the race's tie time, end time and announcement style,
 * and into the timer's own lane mask, lane count and firmware version. It also lists which race
 * values a reply replaced, and maps a lane mask to a lane count and a row count.
 */
#include "TimerSettings.h"

#include "TimerProtocol.h"

#include <cmath>

using TimerProtocol::valueOf;

bool TimerSettings::applySettingsReply(const QByteArray& reply, TimerValues& race)
{
    // Too short a reply changes nothing. Otherwise each byte out of its range leaves only its own
    // field as it was.
    if (reply.size() < 4)
        return false;

    const int tie = valueOf(reply[0]);
    if (tie >= 0 && tie <= 20)
        race.TieTime = tie / 10.0;

    // Quarter seconds to whole seconds, halves to the even neighbour.
    const int quarters = valueOf(reply[1]);
    // Bytes at 64 + 30 give 7.5, which becomes 8; 64 + 26 gives 6.5, which becomes 6.
    if (quarters >= 0)
        race.EndTime = static_cast<int>(std::nearbyint(quarters / 4.0));

    const int mask = valueOf(reply[2]);
    if (mask >= 0 && mask <= 63) {
        TimerLaneMask = mask;
        TimerLaneCount = laneCountForMask(mask);
    }

    const int style = valueOf(reply[3]);
    if (style >= 0 && style <= 4)
        race.AnnounceStyle = style;

    if (reply.size() >= 7) {
        const int major = valueOf(reply[4]), minor = valueOf(reply[5]), patch = valueOf(reply[6]);
        // A short reply ends with LF in one of these places: no version then.
        if (major >= 0 && minor >= 0 && patch >= 0)
            firmwareVersion = QString::number(major) + "." + QString::number(minor) + QString::number(patch);
    }
    return true;
}

QStringList TimerSettings::describeReplaced(const TimerValues& race, const TimerValues& timer)
{
    QStringList out;
    // Compared in the tenths the timer holds, so a stored 2.0000001 is no change.
    if (std::lround(race.TieTime * 10) != std::lround(timer.TieTime * 10))
        out << QString("Tie time %1 \u2192 %2 mS")
                   .arg(QString::number(race.TieTime, 'f', 1), QString::number(timer.TieTime, 'f', 1));
    if (race.EndTime != timer.EndTime)
        out << QString("End time %1 \u2192 %2 S").arg(race.EndTime).arg(timer.EndTime);
    if (race.AnnounceStyle != timer.AnnounceStyle)
        out << QString("Announcement style %1 \u2192 %2").arg(race.AnnounceStyle).arg(timer.AnnounceStyle);
    return out;
}

int TimerSettings::laneCountForMask(int timerLaneMask)
{
    // Only the masks of lanes 1..2 through 1..6 are recognised; any other mask, such as 5 (lanes 1
    // and 3), counts as 4 lanes.
    switch (timerLaneMask) {
    case 3:
        return 2;
    case 7:
        return 3;
    case 15:
        return 4;
    case 31:
        return 5;
    case 63:
        return 6;
    default:
        return 4;
    }
}

int TimerSettings::fixedRowsForMask(int timerLaneMask)
{
    // Mask 63 and every unlisted mask fall to the default of 7.
    switch (timerLaneMask) {
    case 3:
    case 7:
        return 4;
    case 15:
        return 5;
    case 31:
        return 6;
    default:
        return 7;
    }
}

QString TimerSettings::versionCaption() const
{
    return firmwareVersion.isEmpty() ? QString() : "KX " + firmwareVersion;
}
