#include "RacerImport.h"

#include "RaceSession.h"
#include "RacerEntryOps.h"
#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "core/Links.h"
#include "operations/RaceRecalculation.h"
#include "store/Cp1252.h"
#include "store/FieldText.h"
#include "store/RaceStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

namespace {

QString unquote(QString field)
{
    auto isQuote = [](QChar c) { return c == '"' || c == '\''; };
    if (!field.isEmpty() && isQuote(field.front()))
        field.remove(0, 1);
    if (!field.isEmpty() && isQuote(field.back()))
        field.chop(1);
    return field;
}

// Field 7 as a wish: false when it is not a whole number. A number beyond what a car may carry
// is no wish at all: the racer takes the next free number, as with an empty field.
bool wishedCarNumber(const QString& field, std::optional<int>* wish)
{
    static const QRegularExpression wholeNumber("^[+-]?[0-9]+$");
    const QString text = field.trimmed();
    wish->reset();
    if (text.isEmpty())
        return true;
    if (!wholeNumber.match(text).hasMatch())
        return false;
    if (text.startsWith('-')) {
        *wish = 0; // negative starts count as 0
        return true;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n <= RacerEntryOps::kMaxCarNumber)
        *wish = n;
    return true;
}

// Text the store keeps as read. A lone surrogate (the UTF-16 and UTF-32 decoders pass one
// through) would take the character after it into a pair, and a field starting with U+FFFE would
// be read as byte-swapped UTF-16: both become U+FFFD, as U+FFFF comes back anyway. A byte-order
// mark inside the text (files joined together) is no character of a name.
QString storableText(const QString& decoded)
{
    QString text;
    text.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c.isHighSurrogate() && i + 1 < decoded.size() && decoded[i + 1].isLowSurrogate()) {
            text += c;
            text += decoded[++i];
        } else if (c.isSurrogate() || c.unicode() >= 0xFFFE) {
            text += QChar(QChar::ReplacementCharacter);
        } else if (c.unicode() != 0xFEFF) {
            text += c;
        }
    }
    return text;
}

} // namespace

QString RacerImport::openingNotice()
{
    return "You must have a comma separated text file with at\nleast the racer's names before proceeding.\n\n"
           "For detailed information, see the instruction manual\nor " +
           Links::importPage();
}

QString RacerImport::tooLargeText(const QString& filePath, qint64 size)
{
    return QString("The file %1 is %2 MB (%3 bytes).\nA list of racers is far smaller: files over %4 MB are "
                   "not imported.")
        .arg(filePath)
        .arg(double(size) / (1024 * 1024), 0, 'f', 1)
        .arg(size)
        .arg(kMaxFileBytes / (1024 * 1024));
}

QString RacerImport::decodeFile(const QByteArray& bytes)
{
    // A byte-order mark says what the file is; only UTF-8 is worked out without one.
    if (const auto marked = QStringConverter::encodingForData(bytes);
        marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        return storableText(decoder.decode(bytes));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Cp1252::decode(bytes);
    return storableText(text);
}

QStringList RacerImport::splitLines(const QString& text)
{
    // Files from Windows, from Unix and from old Macs all end their lines their own way.
    static const QRegularExpression lineEnd("\r\n|\r|\n");
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the line end of the last line starts no new line
    return lines;
}

QStringList RacerImport::splitFields(const QString& line)
{
    QStringList fields = line.split(',');
    while (fields.size() < 7)
        fields << QString();
    fields = fields.mid(0, 7);
    for (QString& f : fields)
        f = unquote(f);
    return fields;
}

RacerImport::Outcome RacerImport::importFile(RaceRecalculation& recalc,
                                             const std::function<void()>& entriesExit,
                                             const std::function<void()>& countHowMany)
{
    RaceSession& session = recalc.session();
    Dialogs& dialogs = session.dialogs();
    Outcome out;
    if (entriesExit)
        entriesExit();
    else
        RacerEntryOps::leaveEntries(recalc);

    dialogs.notice(openingNotice());
    Dialogs::FileDialog dialog;
    dialog.title = "Import Racers from Text File";
    dialog.filter = "Text (*.txt)|*.txt;*.csv";
    dialog.folder = session.folder().path();
    const auto picked = dialogs.openFile(dialog);
    if (!picked)
        return out;
    if (!QFileInfo::exists(*picked)) {
        dialogs.notice("Operation failed. Cannot find " + *picked);
        return out;
    }
    // Refused before a byte is read: a list of racers is a few kilobytes, and reading a wrong
    // choice of hundreds of megabytes whole would hold the program for minutes.
    if (const qint64 size = QFileInfo(*picked).size(); size > kMaxFileBytes) {
        dialogs.notice(tooLargeText(*picked, size));
        return out;
    }
    QFile file(*picked);
    if (!file.open(QIODevice::ReadOnly))
        throw HkError(QString("The file \"%1\" could not be read (%2).").arg(*picked, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw HkError(QString("The file \"%1\" could not be read (%2).").arg(*picked, file.errorString()));
    const QStringList lines = splitLines(decodeFile(bytes));
    if (lines.isEmpty() || !lines.front().contains(',')) {
        dialogs.notice("That file does not appear to be a\ncomma delimited text file of racers.");
        return out;
    }
    out.ran = true;

    RaceStore& store = session.store();
    std::optional<BusyGuard> busy;
    RaceRecalculation::Outcome rebuilt;
    {
        RaceStore::Transaction tx(store);
        RacerEntryOps::FreeCarNumbers taken(RacerEntryOps::carNumbers(store));
        // The racer added last is the current one: lines without a car number follow it.
        int current = session.CurrentCarNumber;
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList f = splitFields(lines[i]);
            if (f[0].isEmpty() || f[1].isEmpty())
                continue;
            std::optional<int> wish;
            if (!wishedCarNumber(f[6], &wish)) {
                dialogs.notice(QString("The import stopped at line %1: its car number is not a whole number."
                                       "\n%2\nThe racers before this line have been added.")
                                   .arg(i + 1)
                                   .arg(lines[i]));
                break;
            }
            const int car = taken.next(wish.value_or(current), current);
            RacerRow r;
            r.CAR_NUM = car;
            r.FIRST = FieldText::cut(f[0], 15);
            r.LAST = FieldText::cut(f[1], 15);
            r.GROUP1 = FieldText::cut(f[2].toUpper(), 5);
            r.GROUP2 = FieldText::cut(f[3].toUpper(), 5);
            r.GROUP3 = FieldText::cut(f[4].toUpper(), 5);
            r.MISC = FieldText::cut(f[5], 35);
            r.RUNNING = true;
            store.insertRacer(r);
            taken.take(car);
            current = car;
            if (out.added == 0)
                out.firstCarNumber = car;
            ++out.added;
        }
        busy.emplace(session.busy());
        session.CurrentCarNumber = current;
        out.lastCarNumber = current;
        store.deleteNamelessCarZero();
        rebuilt = recalc.rebuild();
        tx.commit();
    }
    recalc.publish(RaceRecalculation::Sender::None, rebuilt, &*busy);
    if (countHowMany)
        countHowMany();
    dialogs.notice(QString("Total Racers added:  %1\nFirst Car Number:  %2\nLast Car Number:  %3")
                       .arg(out.added)
                       .arg(out.firstCarNumber)
                       .arg(out.lastCarNumber));
    return out;
}
