#pragma once

#include <QList>
#include <QString>

// A QR code of a short text, as a square of dark and light modules: no widget, no painting.
class QrCode
{
public:
    // The light margin a reader needs around the symbol, in modules.
    static constexpr int QuietZone = 4;

    // The smallest symbol holding the text as UTF-8 at error correction level M, with the quiet
    // zone around it; an empty code when the text does not fit or cannot be encoded.
    static QrCode encode(const QString& text);

    bool isEmpty() const { return m_size == 0; }
    // Modules along a side, quiet zone included.
    int size() const { return m_size; }
    // 1..40; 0 when empty.
    int version() const { return m_version; }
    bool dark(int x, int y) const { return m_dark.at(y * m_size + x); }

private:
    int m_size = 0;
    int m_version = 0;
    QList<bool> m_dark;
};
