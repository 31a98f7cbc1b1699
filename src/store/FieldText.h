#pragma once

#include <QString>

// Text fields hold a number of characters, as SQLite counts them (code points). A cut never
// splits a character: not a surrogate pair, not a letter from its accent.
namespace FieldText {

int length(const QString& text);

// The longest start of text that is at most `size` characters and ends on a character boundary;
// when the first letter with its accents is already longer, what fits of it.
QString cut(const QString& text, int size);

} // namespace FieldText
