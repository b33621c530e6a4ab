/*
 * Loads a whole .xlsx file into memory and walks its zip central directory from the
 * end-of-directory record, unpacking each listed entry into m_parts by name. Entries must be
 * stored or deflated; any malformed record, other method or failed inflate makes open return
 * nullopt. Only once every part is in m_parts does readSheet parse xl/worksheets/sheet1.xml into
 * m_cells and m_widths, so part() must be filled before the sheet is read. A workbook whose first
 * sheet yields no cell is refused too.
 */
#include "WorkbookReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {
// Signatures of the three zip records the reader checks, compared against values read
// little-endian by u32.
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;

// A little-endian number of `width` bytes at `at`; 0 past the end (the sizes are checked first).
quint32 little(const QByteArray& bytes, qsizetype at, qsizetype width) {
    // Rejects a read that would run past the end, so a truncated record gives 0, which no
    // signature check accepts.
    if (at < 0 || at > bytes.size() - width)
        return 0;
    quint32 value = 0;
    // Bytes are combined from the last one down, so "PK\x05\x06" at `at` reads as 0x06054b50.
    for (qsizetype i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes.at(at + i));
    return value;
}
quint16 u16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(little(bytes, at, 2));
}
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return little(bytes, at, 4);
}

std::optional<QByteArray> inflateRaw(const QByteArray& packed, qsizetype size) {
    // The output is sized to the entry's declared uncompressed size, and inflate gets that buffer
    // and no more room.
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream{};
    // A negative window size makes zlib read raw deflate data, with no zlib header or trailer, as
    // zip entries hold it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // A single Z_FINISH call must end the stream exactly at the declared size; data that needs
    // more room stops short of Z_STREAM_END and fails here.
    if (result != Z_STREAM_END || stream.total_out != static_cast<uLong>(size))
        return std::nullopt;
    return out;
}
} // namespace

std::optional<WorkbookReader> WorkbookReader::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray zip = file.readAll();
    // The end-of-directory record sits at the end of the file, possibly followed by a comment, so
    // it is searched for from the back.
    const qsizetype end = zip.lastIndexOf(QByteArray::fromRawData("PK\x05\x06", 4));
    // 22 bytes is the fixed length of the end-of-directory record, so every fixed field read below
    // lies inside the file.
    if (end < 0 || end + 22 > zip.size() || u32(zip, end) != kEndOfDirectory)
        return std::nullopt;
    WorkbookReader reader;
    // The entry count is read at offset 10 and the start of the central directory at offset 16 of
    // that record.
    const int entries = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    for (int i = 0; i < entries; ++i) {
        // Each central directory entry has 46 fixed bytes before its name, and it must carry the
        // entry signature.
        if (at + 46 > zip.size() || u32(zip, at) != kDirectoryEntry)
            return std::nullopt;
        const quint16 method = u16(zip, at + 10);
        const quint32 packedSize = u32(zip, at + 20);
        const quint32 size = u32(zip, at + 24);
        const quint16 nameLength = u16(zip, at + 28);
        const quint16 extraLength = u16(zip, at + 30);
        const quint16 commentLength = u16(zip, at + 32);
        const quint32 local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The next entry starts after the fixed part and the entry's name, extra field and
        // comment.
        at += 46 + nameLength + extraLength + commentLength;

        // The local header offset comes from the central entry and must point at a local header of
        // at least 30 bytes.
        if (local + 30 > static_cast<quint64>(zip.size()) || u32(zip, local) != kLocalHeader)
            return std::nullopt;
        // The data follows the local header's own name and extra lengths (offsets 26 and 28),
        // which can differ from those in the central entry.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray packed = zip.mid(data, packedSize);
        // Method 0 is stored as is, method 8 is inflated, and any other method refuses the whole
        // file.
        if (method == 0) {
            // A name listed twice keeps the later entry, as QHash::insert replaces the value.
            reader.m_parts.insert(name, packed);
        } else if (method == 8) {
            const std::optional<QByteArray> bytes = inflateRaw(packed, size);
            if (!bytes)
                return std::nullopt;
            reader.m_parts.insert(name, *bytes);
        } else {
            return std::nullopt;
        }
    }
    // Without that sheet part, the reader parses an empty document, finds no cells and returns
    // false.
    if (!reader.readSheet())
        return std::nullopt;
    return reader;
}

std::optional<WorkbookReader::Cell> WorkbookReader::cell(const QString& reference) const {
    const auto found = m_cells.constFind(reference);
    if (found == m_cells.constEnd())
        return std::nullopt;
    return *found;
}

bool WorkbookReader::readSheet() {
    QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("col")) {
            const int first = attributes.value(QLatin1String("min")).toInt();
            const int last = attributes.value(QLatin1String("max")).toInt();
            // A col element with min 2 and max 4 gives columns 2, 3 and 4 the same width; a
            // missing min or max reads as 0.
            for (int column = first; column <= last; ++column)
                m_widths.insert(column, attributes.value(QLatin1String("width")).toDouble());
        } else if (xml.name() == QLatin1String("c")) {
            reference = attributes.value(QLatin1String("r")).toString();
            cell = Cell{};
            // A cell without a t attribute counts as a number; any type attribute, such as an
            // inline or shared string, makes it text.
            cell.number = attributes.value(QLatin1String("t")).isEmpty();
            cell.style = attributes.value(QLatin1String("s")).toInt();
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) {
            cell.value = xml.readElementText();
            m_cells.insert(reference, cell);
        }
    }
    // A parse error or a sheet with no stored cell both fail the read.
    return !xml.hasError() && !m_cells.isEmpty();
}
