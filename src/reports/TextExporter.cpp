#include "TextExporter.h"

#include "PageSetup.h"

#include <QtMath>

QByteArray TextExporter::toText(const ReportDocument& document)
{
    const qreal left = PageSetup::margins().left();
    QString out;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        if (p > 0)
            out += '\f';
        for (const PrintedBand& band : document.pages[p].bands) {
            for (const auto& items : band.lines()) {
                QString line;
                for (const ReportItem* item : items) {
                    if (item->text.isEmpty())
                        continue;
                    // Plain text has no smaller letters: a text shortened or broken to fit the
                    // paper is given whole.
                    const QString text = item->isNumber() || !item->value.isValid()
                                             ? item->text
                                             : item->value.toString().replace('\n', ' ');
                    const int start = qMax(0, qRound((item->rect.left() - left) / kPointsPerColumn));
                    const int width = qMax(1, qRound(item->rect.width() / kPointsPerColumn));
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
                out += line + '\n';
            }
        }
    }
    return out.toUtf8();
}
