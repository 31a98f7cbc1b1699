#include "TextExporter.h"

#include "PageSetup.h"

#include <QStringList>
#include <QtMath>
#include <vector>

namespace {

// A text in at most `width` characters a line, broken after words; a word longer than that
// stands alone on its line.
QStringList wrapped(const QString& text, int width)
{
    QStringList lines;
    QString current;
    for (const QString& word : text.split(' ')) {
        if (!current.isEmpty() && current.size() + 1 + word.size() > width) {
            lines << current;
            current.clear();
        }
        current += (current.isEmpty() ? QString() : QString(' ')) + word;
    }
    lines << current;
    return lines;
}

} // namespace

QByteArray TextExporter::toText(const ReportDocument& document)
{
    const qreal left = PageSetup::margins().left();
    QString out;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        if (p > 0)
            out += '\f';
        for (const PrintedBand& band : document.pages[p].bands) {
            for (const auto& items : band.lines()) {
                // Plain text has no smaller letters: a text set smaller or cut short on paper is
                // given whole, a left-aligned one broken into lines under its own column so the
                // columns beside it stay in line.
                std::vector<QString> lines(1);
                for (const ReportItem* item : items) {
                    if (item->text.isEmpty())
                        continue;
                    const QString whole = item->isNumber() || !item->value.isValid()
                                              ? item->text
                                              : item->value.toString().replace('\n', ' ');
                    const int start = qMax(0, qRound((item->rect.left() - left) / kPointsPerColumn));
                    const int width = qMax(1, qRound(item->rect.width() / kPointsPerColumn));
                    const bool leftAligned = !(item->alignment & (Qt::AlignRight | Qt::AlignHCenter));
                    const QStringList parts =
                        leftAligned && whole.size() > width ? wrapped(whole, width) : QStringList{whole};
                    for (qsizetype k = 0; k < parts.size(); ++k) {
                        if (size_t(k) >= lines.size())
                            lines.emplace_back();
                        QString& line = lines[size_t(k)];
                        const QString& text = parts[k];
                        const int length = int(text.size());
                        int column = start;
                        if (item->alignment & Qt::AlignRight)
                            column = start + width - length;
                        else if (item->alignment & Qt::AlignHCenter)
                            column = start + (width - length) / 2;
                        // Texts wider than their place still never run into each other.
                        const int earliest = line.isEmpty() ? 0 : int(line.size()) + 1;
                        column = qMax(column, earliest);
                        line = line.leftJustified(column, ' ') + text;
                    }
                }
                for (const QString& line : lines)
                    out += line + '\n';
            }
        }
    }
    return out.toUtf8();
}
