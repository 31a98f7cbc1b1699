// "Import racer data" on arbitrary file bytes. The race is made once; every input runs inside a
// transaction that is rolled back, so each import starts from the same three racers.
#include "FuzzApplication.h"
#include "FuzzCheck.h"
#include "operations/RaceRecalculation.h"
#include "operations/RacerEntryOps.h"
#include "operations/RacerImport.h"
#include "store/FieldText.h"
#include "support/StandingsFixture.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <cstdint>

namespace {

struct Race
{
    FuzzApplication application;
    StandingsFixture fx;
    RaceRecalculation recalc{*fx.session};
    QString path = fx.dir.filePath("racers.txt");

    Race()
    {
        // The highest car number is taken, so a run of new numbers has to go round.
        fx.addRacer("1|Old|One|1|RED");
        fx.addRacer("7|Old|Two|1|BLUE");
        fx.addRacer("99999|Old|Three|1");
        fx.addHeat("7|1|3.2");
        fx.session->settings().textLogs = false;
    }
};

Race& race()
{
    static Race r;
    return r;
}

// A stored text is the field itself, or its longest start of at most `size` characters that
// ends between two characters (no surrogate pair, no letter and its accent torn apart, unless
// the first letter with its accents is longer than the field).
void checkCut(const QString& stored, const QString& field, int size)
{
    if (!field.startsWith(stored)) {
        std::fprintf(stderr, "stored \"%s\", field \"%s\"\n", qPrintable(stored.toUtf8().toHex(' ')),
                     qPrintable(field.toUtf8().toHex(' ')));
    }
    FUZZ_CHECK(FieldText::length(stored) <= size);
    FUZZ_CHECK(field.startsWith(stored));
    if (stored.size() == field.size())
        return;
    FUZZ_CHECK(FieldText::length(field) > size);
    FUZZ_CHECK(!stored.isEmpty());
    FUZZ_CHECK(!stored.back().isHighSurrogate());
    // Only a first letter whose accents alone overflow the field is cut inside itself.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, field);
    graphemes.setPosition(stored.size());
    FUZZ_CHECK(graphemes.isAtBoundary() || graphemes.toPreviousBoundary() == 0);
}

// The car number a line asks for when it is one a car can carry; nullopt otherwise.
// False when the field is not a whole number at all, which ends the import.
bool wish(const QString& field, std::optional<int>* n)
{
    static const QRegularExpression wholeNumber("^[+-]?[0-9]+\\z");
    const QString text = field.trimmed();
    n->reset();
    if (text.isEmpty())
        return true;
    if (!wholeNumber.match(text).hasMatch())
        return false;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (text.startsWith(u'-'))
        *n = 0; // a negative number asks for the lowest, 0
    else if (ok && value <= RacerEntryOps::kMaxCarNumber)
        *n = value;
    return true;
}

void runImport(Race& r, const QByteArray& bytes)
{
    QFile file(r.path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    file.close();

    RaceStore& store = r.fx.store();
    RaceStore::Transaction rollback(store);
    r.fx.session->CurrentCarNumber = 7;
    const std::vector<RacerRow> before = store.racers(RacerOrder::Entry);
    const qint64 lastBefore = before.back().RecordID;
    QSet<int> taken;
    for (const RacerRow& racer : before)
        taken.insert(*racer.CAR_NUM);

    r.fx.dialogs.clear();
    r.fx.dialogs.answerFile(r.path);
    const RacerImport::Outcome out = RacerImport::importFile(r.recalc, [] {});

    const QStringList lines = RacerImport::splitLines(RacerImport::decodeFile(bytes));
    FUZZ_CHECK(out.ran == (!lines.isEmpty() && lines.front().contains(',')));
    const std::vector<RacerRow> after = store.racers(RacerOrder::Entry);
    if (!out.ran) {
        FUZZ_CHECK(after.size() == before.size());
        return;
    }
    FUZZ_CHECK(after.size() == before.size() + size_t(out.added));

    // Every car number one a car can carry (0 included) and used once, the old racers as they were.
    QSet<int> cars;
    for (const RacerRow& racer : after) {
        FUZZ_CHECK(racer.CAR_NUM.has_value());
        FUZZ_CHECK(*racer.CAR_NUM >= 0 && *racer.CAR_NUM <= RacerEntryOps::kMaxCarNumber);
        FUZZ_CHECK(!cars.contains(*racer.CAR_NUM));
        cars.insert(*racer.CAR_NUM);
    }
    for (size_t i = 0; i < before.size(); ++i)
        FUZZ_CHECK(after[i].RecordID == before[i].RecordID && after[i].CAR_NUM == before[i].CAR_NUM &&
                   after[i].FIRST == before[i].FIRST);

    // The racers added are the named lines in order, up to the first number that is no number.
    size_t next = before.size();
    for (const QString& line : lines) {
        const QStringList f = RacerImport::splitFields(line);
        if (f[0].isEmpty() || f[1].isEmpty())
            continue;
        std::optional<int> wished;
        if (!wish(f[6], &wished))
            break;
        FUZZ_CHECK(next < after.size());
        const RacerRow& added = after[next++];
        FUZZ_CHECK(added.RecordID > lastBefore);
        if (wished && !taken.contains(*wished))
            FUZZ_CHECK(*added.CAR_NUM == *wished);
        taken.insert(*added.CAR_NUM);
        checkCut(added.FIRST, f[0], 15);
        checkCut(added.LAST, f[1], 15);
        checkCut(added.GROUP1, f[2].toUpper(), 5);
        checkCut(added.GROUP2, f[3].toUpper(), 5);
        checkCut(added.GROUP3, f[4].toUpper(), 5);
        checkCut(added.MISC, f[5], 35);
        FUZZ_CHECK(added.RUNNING);
    }
    FUZZ_CHECK(next == after.size());
    if (out.added > 0) {
        FUZZ_CHECK(out.firstCarNumber == *after[before.size()].CAR_NUM);
        FUZZ_CHECK(out.lastCarNumber == *after.back().CAR_NUM);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runImport(race(), QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
