#include "FieldText.h"

#include <QTextBoundaryFinder>

namespace FieldText {

int length(const QString& text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

QString cut(const QString& text, int size)
{
    if (text.size() <= size)
        return text;
    int units = 0;
    for (int n = 0; n < size && units < text.size(); ++n)
        units +=
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()
                ? 2
                : 1;
    if (units >= text.size())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(units);
    // A letter with more accents than the field holds keeps what fits of them: a name must not
    // come out empty.
    if (!graphemes.isAtBoundary()) {
        const qsizetype previous = graphemes.toPreviousBoundary();
        if (previous > 0)
            units = previous;
    }
    return text.left(units);
}

} // namespace FieldText
