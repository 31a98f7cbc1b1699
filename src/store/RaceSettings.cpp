/*
 * Packs a race's settings into an eight-character code, one character per setting written as an
 * offset from a base character, and reads such a code back. decode starts from the current
 * settings, so the lanes mask passes through untouched; the stored lanes character comes back
 * apart, as laneBits. A missing or out-of-range character falls back to its default.
 */
#include "RaceSettings.h"

#include <cmath>

namespace SettingsCode {

QString encode(const RaceSettings& s)
{
    QString code;
    code += QChar('0' + s.AnnounceStyle);
    // TieTime 0.5 gives offset lround(5.0) = 5; decode subtracts 64 again and divides by ten,
    // giving 0.5.
    code += QChar(64 + static_cast<int>(std::lround(s.TieTime * 10)));
    code += QChar(64 + s.EndTime);
    code += QChar(48 + (s.LanesUsedMask & 63));
    code += s.fastPrinter ? 'F' : 'S';
    code += s.teamPerPage ? 'Y' : 'N';
    code += s.textLogs ? 'C' : 'N';
    code += "   "; // built as ten characters; the field keeps eight
    return code.left(8);
}

Decoded decode(const QString& code, const QString& gNum, const RaceSettings& current)
{
    // A character missing from a short code counts as out of range.
    auto at = [&](int pos) -> int { return pos <= code.size() ? code[pos - 1].unicode() : -1; };

    Decoded d;
    d.settings = current;
    RaceSettings& s = d.settings;

    const int style = at(1);
    s.AnnounceStyle = (style >= '0' && style <= '9') ? style - '0' : 0;

    const int tie = at(2) - 64;
    s.TieTime = (at(2) < 0 || tie < 0 || tie > 20) ? 1.0 : tie / 10.0;

    const int end = at(3) - 64;
    s.EndTime = (at(3) < 0 || end < 0 || end > 60) ? 7 : end;

    // The character is masked rather than range-checked, so any character yields some value from 0
    // to 63.
    d.laneBits = at(4) < 0 ? 0 : ((at(4) - 48) & 63);

    s.fastPrinter = at(5) == 'F';
    s.teamPerPage = at(6) == 'Y';
    s.textLogs = at(7) == 'C';
    // Hints are on for any gNum except exactly "N".
    s.showHints = gNum != "N";
    return d;
}

} // namespace SettingsCode
