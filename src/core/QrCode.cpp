#include "QrCode.h"

#include <memory>
#include <qrencode.h>

QrCode QrCode::encode(const QString& text)
{
    QrCode out;
    const QByteArray bytes = text.toUtf8();
    // A NUL would end the text early without a word.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return out;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code || code->width <= 0)
        return out;
    const int width = code->width;
    out.m_version = code->version;
    out.m_size = width + 2 * QuietZone;
    out.m_dark.fill(false, qsizetype(out.m_size) * out.m_size);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            // Bit 0 of each byte is the module's colour; the others tell how it was made.
            out.m_dark[(y + QuietZone) * out.m_size + x + QuietZone] = code->data[y * width + x] & 1;
    return out;
}
