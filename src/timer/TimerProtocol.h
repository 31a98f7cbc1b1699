#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What passes over the serial line to the Korvex II and back. Everything here is bytes:
// value bytes are raw (64 + n) and never go through a text codec.
namespace TimerProtocol {

// The identification exchange agreed with the timer firmware (and korvex-sim).
// Neither string is a valid command pair nor contains LF, CR or "!".
inline const QByteArray IdentProbe = QByteArrayLiteral("?KXID");
inline const QByteArray IdentAnswer = QByteArrayLiteral("KX2OK");

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';
inline constexpr char BlockEnd = '!';

// One argument byte: 64 + n. n outside 0..191 cannot travel and is clamped to the byte range.
char valueByte(int n);
// The argument a value byte carries (byte - 64); negative for bytes below "@".
int valueOf(char byte);

// Command bodies, without the CR that SendTimerCommand appends.
QByteArray settingsRequest();                  // "00"
QByteArray tieTimeCommand(double tieTimeMs);   // "1" + tenths of a millisecond
QByteArray endTimeCommand(int endTimeSeconds); // "2" + four times the seconds (byte 255 at most)
QByteArray announceCommand(int style);         // "4" + style
QByteArray audioTestCommand();                 // "6" + phrase 100: every word and phrase
QByteArray recordPhraseCommand();              // "6Y": new track record
QByteArray laneCountCommand(int laneCount);    // "e" + mask of lanes 1..count
QByteArray heatStartLine(int laneMask);        // "3" + mask + "5A"
QByteArray pauseLine();                        // "3@7A"
// The reset line (tie 1.0 ms, end 7 s, style 2) as the four pieces written straight
// to the port, the last one being CR.
QList<QByteArray> resetLinePieces();

// Mask of lanes 1..count (count held within 0..6).
int laneMaskForCount(int count);

// What NextResultLine gives for a time line that holds anything but digits: no time.
inline constexpr char Malformed = '?';

// Takes the next line off the front of a heat result block and returns the lane digit
// of a lane line, or the time of a time line as seconds text ("2.3456"); a time line with
// anything but digits (and the spaces around them) is Malformed, whatever its length. Without
// a CR left in the reply it returns an empty text and leaves the reply alone.
QString NextResultLine(QByteArray& timerReply);

// A time text from NextResultLine in whole ten-thousandths of a second; nullopt when it is
// not what a time line of 4 to 7 digits becomes there ("0.1234", "2.3456", "12.3456",
// "1234567"). Signs, exponents, "inf", "nan", "1.5", ".3", a decimal comma and any other
// length are malformed. Seven digits are ten-thousandths like the rest: 123.4567 s.
std::optional<qint64> timeTenThousandths(const QString& text);

// The same time as seconds; false, and *seconds untouched, when it is malformed.
bool parseSeconds(const QString& text, double* seconds);

} // namespace TimerProtocol
