/*
 * Turns database values into export texts, workbook numbers and workbook dates. text and number
 * decide mostly by the QVariant's type. date, and the receipt-time path of text, decide by the
 * field name. Strings are parsed against fixed patterns and left as stored whenever a pattern or
 * the calendar check fails. UploadDay never becomes a number cell.
 */
#include "logic/export/ExportValues.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {
const QString kExportTime = QStringLiteral("yyyy/MM/dd HH:mm:ss");
// A spreadsheet keeps 15 significant digits; a longer number (a long student number) stays text.
constexpr int kExactDigits = 15;

// Bool, strings and every other type are not numbers here, so a string of digits goes through the
// text rules instead.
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

// Meant after isNumeric: every numeric type except Double and Float counts as integral and prints
// through toString unchanged.
bool isIntegral(const QVariant& value) {
    return value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

bool isDateField(const QString& field) {
    for (const char* name : {"TestDay", "TestDate", "UploadDay"}) {
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isReceiptTime(const QString& field) {
    return field.compare(QLatin1String("UploadDay"), Qt::CaseInsensitive) == 0;
}

// The stored text is read as a plain date and time: no time zone is involved, so no hour is
// shifted or refused for daylight saving, and no zone file is read for every row.
QString receiptTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(kExportTime);
    const QString text = value.toString();
    // "yyyy-MM-dd HH:mm:ss", or with "T" between date and time.
    static const QRegularExpression stored(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = stored.match(text);
    if (!match.hasMatch())
        return text; // a time in some other form is left as it was stored rather than lost
    const auto number = [&match](int part) {
        return match.capturedView(part).toInt();
    };
    // A text that fits the pattern but names a 13th month or a 25th hour fails here and is kept as
    // stored.
    if (!QDate::isValid(number(1), number(2), number(3)) ||
        !QTime::isValid(number(4), number(5), number(6)))
        return text;
    // The pattern fixes the positions: 4 and 7 hold the date dashes and 10 the space or "T". So
    // "yyyy-MM-ddTHH:mm:ss" becomes "yyyy/MM/dd HH:mm:ss".
    QString shown = text;
    shown[4] = shown[7] = QLatin1Char('/');
    shown[10] = QLatin1Char(' ');
    return shown;
}

// "-?(0|[1-9][0-9]*)(\.[0-9]+)?" with at most kExactDigits significant digits.
bool isPlainDecimal(QStringView text) {
    qsizetype at = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const auto digit = [&text](qsizetype i) {
        return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
    };
    // This rejects an empty text, a lone "-", and a zero followed by another digit ("0103"). "0"
    // and "0.5" pass, because the zero is followed by nothing or by a dot.
    if (!digit(at) || (text[at] == QLatin1Char('0') && digit(at + 1)))
        return false;
    int significant = 0;
    bool leadingZeros = true;
    bool fraction = false;
    for (; at < text.size(); ++at) {
        // A dot is taken once, and only when a digit follows it. So "85." and "1.2.3" fail at the
        // dot as a non-digit.
        if (text[at] == QLatin1Char('.') && !fraction && digit(at + 1)) {
            fraction = true;
            continue;
        }
        if (!digit(at))
            return false;
        // Zeros before the first nonzero digit are not significant, even after the dot: "0.05"
        // counts 1, while "-100.0" counts 4.
        leadingZeros = leadingZeros && text[at] == QLatin1Char('0');
        if (!leadingZeros)
            ++significant;
    }
    // Sixteen significant digits fail here, so such a value stays a text cell.
    return significant <= kExactDigits;
}
} // namespace

QString ExportValues::shortest(double value) {
    // The 'f' format with FloatingPointShortest gives the fewest digits that read back as the same
    // double, with no exponent: 85.0 gives "85" and 85.5 gives "85.5".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString ExportValues::text(const QString& field, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    if (isNumeric(value))
        return isIntegral(value) ? value.toString() : shortest(value.toDouble());
    // A date-time value is formatted in any field. A text is reformatted only in UploadDay; other
    // texts fall through unchanged.
    if (value.typeId() == QMetaType::QDateTime || isReceiptTime(field))
        return receiptTime(value);
    return value.toString();
}

std::optional<double> ExportValues::number(const QString& field, const QVariant& value) {
    // UploadDay is excluded even when it holds a numeric type, so it never becomes a number cell.
    if (value.isNull() || !value.isValid() || isReceiptTime(field))
        return std::nullopt;
    if (isNumeric(value))
        return value.toDouble();
    // Types other than numbers and strings, such as dates, stay text cells.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!isPlainDecimal(text))
        return std::nullopt;
    return text.toDouble();
}

std::optional<ExportValues::Date> ExportValues::date(const QString& field, const QVariant& value) {
    if (value.isNull() || !isDateField(field))
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime stamp = value.toDateTime();
        return Date{stamp.date(), stamp.time()};
    }
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The pattern takes "-" or "/" separators, one- or two-digit months, days and hours, and an
    // optional time with optional seconds. The text is trimmed first, so surrounding spaces do not
    // block a match.
    static const QRegularExpression dated(QStringLiteral(
        "^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = dated.match(value.toString().trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int part) {
        return match.capturedView(part).toInt();
    };
    const QDate day(number(1), number(2), number(3));
    if (!day.isValid())
        return std::nullopt;
    // A text with no time part gives a date-only cell.
    if (!match.hasCaptured(4))
        return Date{day, std::nullopt};
    // Missing seconds count as 0. A time that does not exist, such as hour 25, makes the whole
    // value nullopt rather than a date without a time.
    const QTime time(number(4), number(5), match.hasCaptured(6) ? number(6) : 0);
    if (!time.isValid())
        return std::nullopt;
    return Date{day, time};
}
