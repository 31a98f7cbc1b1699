/*
 * Extracts one named member from a zip archive. It loads the whole file, finds the
 * end-of-central-directory record, walks the central directory entries to match the member by
 * name, then jumps to that member's local header to reach its data. A stored member is returned as
 * it is; any other is inflated as raw deflate into a buffer of the recorded uncompressed size.
 */
#include "ZipReader.h"

#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace {

// Reads a little-endian field, the byte order of every zip header field.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Inflates in one call into a buffer of exactly size bytes, with negative window bits meaning no
// zlib header; a stream that does not finish, including one needing more room, yields an empty
// result.
QByteArray inflateRaw(const QByteArray& data, qsizetype size)
{
    QByteArray out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

QByteArray ZipReader::read(const QString& zipPath, const QString& member, QString* error)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const QByteArray zip = file.readAll();
    // The central directory lists every member with its real sizes.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) {
        *error = "no end of central directory";
        return {};
    }
    // Offset 16 holds the start of the central directory and offset 10 the total entry count.
    qsizetype at = u32(zip, end + 16);
    const int count = u16(zip, end + 10);
    // Each entry has a 46-byte fixed part; the walk stops early if one would run past the data or
    // lacks the entry signature.
    for (int i = 0; i < count && at + 46 <= zip.size(); ++i) {
        if (u32(zip, at) != 0x02014b50)
            break;
        const quint16 method = u16(zip, at + 10);
        const quint32 packed = u32(zip, at + 20);
        const quint32 size = u32(zip, at + 24);
        const quint16 nameLength = u16(zip, at + 28);
        // The next entry follows this one's name, extra field and comment, whose lengths sit at
        // offsets 28, 30 and 32.
        const qsizetype next = at + 46 + nameLength + u16(zip, at + 30) + u16(zip, at + 32);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        if (name == member) {
            const qsizetype local = u32(zip, at + 42);
            // The sizes come from the central entry, but the local header's own name and extra
            // lengths, at offsets 26 and 28 after its 30 fixed bytes, must be skipped to reach the
            // data.
            const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
            const QByteArray bytes = zip.mid(data, packed);
            if (method == 0)
                return bytes;
            const QByteArray out = inflateRaw(bytes, size);
            if (out.isEmpty())
                *error = "cannot inflate " + member;
            return out;
        }
        at = next;
    }
    *error = "no member " + member;
    return {};
}
