/*
 * Turns a database QVariant into export text or, for workbook cells, a number. Both paths check
 * for null first and treat UploadDay by its field name as a receipt time, whatever type it was
 * stored as. Numbers stay exact: integers as stored, doubles in shortest form, and numeric text
 * only while it has at most 15 significant digits.
 */
#include "ExportValues.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {
const QString kStoredTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kExportTime = QStringLiteral("yyyy/MM/dd HH:mm:ss");
// A spreadsheet keeps 15 significant digits; a longer number (a long student number) stays text.
constexpr int kExactDigits = 15;

bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& value) {
    // Called only after isNumeric() has passed, so anything that is not Double or Float here is an
    // integer type.
    return value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

bool isReceiptTime(const QString& field) {
    return field.compare(QLatin1String("UploadDay"), Qt::CaseInsensitive) == 0;
}

// The stored form is tried first, then ISO 8601 with its T separator; if neither parses, the
// stored text is returned unchanged.
QString receiptTime(const QVariant& value) {
    QDateTime time = value.typeId() == QMetaType::QDateTime
                         ? value.toDateTime()
                         : QDateTime::fromString(value.toString(), kStoredTime);
    if (!time.isValid())
        time = QDateTime::fromString(value.toString(), Qt::ISODate);
    // A time in some other form is left as it was stored rather than lost.
    return time.isValid() ? time.toString(kExportTime) : value.toString();
}

// Counts digits after the leading zeros and skips the sign and the point. "-0.050" gives 2 (the 5
// and the trailing 0), and "123.45" gives 5.
int significantDigits(const QString& text) {
    int digits = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}
} // namespace

QString ExportValues::shortest(double value) {
    // FloatingPointShortest with 'f' gives the fewest digits that read back as the same double,
    // with no exponent: 85.5 stays "85.5" and 85.0 becomes "85".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString ExportValues::text(const QString& field, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    if (isNumeric(value))
        return isIntegral(value) ? value.toString() : shortest(value.toDouble());
    if (value.typeId() == QMetaType::QDateTime || isReceiptTime(field))
        return receiptTime(value);
    return value.toString();
}

std::optional<double> ExportValues::number(const QString& field, const QVariant& value) {
    // UploadDay is always a text cell, even when it is stored as a number.
    if (value.isNull() || !value.isValid() || isReceiptTime(field))
        return std::nullopt;
    if (isNumeric(value))
        return value.toDouble();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The pattern rejects leading zeros, a plus sign, exponents and spaces. The digit count then
    // keeps, for example, a 16-digit student number as text, so no digit is rounded away in the
    // cell.
    static const QRegularExpression plainDecimal(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    const QString text = value.toString();
    if (!plainDecimal.match(text).hasMatch() || significantDigits(text) > kExactDigits)
        return std::nullopt;
    return text.toDouble();
}
