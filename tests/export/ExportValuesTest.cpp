/*
 * Tests the value conversions the exporters share. text() gives the text of a TSC or RPT field,
 * number() decides which values become numeric workbook cells, and date() decides which become
 * date cells. Each test is a table of cases run in a loop, with the case's description or field
 * streamed into the failure message, so a failing case names itself.
 */
#include "logic/export/ExportValues.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {
// One text() case: a description for failure messages, the field name passed in, the stored value
// and the text expected.
struct TextCase {
    const char* what;
    QString field;
    QVariant value;
    QString text;
};

// One number() case; the field is fixed by the loop, and nullopt means the value must stay text in
// the workbook.
struct NumberCase {
    const char* what;
    QVariant value;
    std::optional<double> number;
};
} // namespace

TEST(ExportValuesTest, ValuesReadAsTheSchoolsSystemsExpect) {
    // Doubles print with no exponent and in the shortest form that reads back as the same value,
    // so 1.5e7 gives 15000000 and 0.1 + 0.2 gives 0.30000000000000004. Null and invalid values
    // both give an empty string. Text comes back unchanged, except that an UploadDay field in any
    // letter case has its dash or ISO time rewritten with slashes, and text that is no time stays
    // as it is.
    const TextCase cases[] = {
        {"whole number stored as REAL", QStringLiteral("Score"), QVariant(85.0),
         QStringLiteral("85")},
        {"fraction", QStringLiteral("Score"), QVariant(85.5), QStringLiteral("85.5")},
        {"no exponent for large numbers", QStringLiteral("Average"), QVariant(1.5e7),
         QStringLiteral("15000000")},
        {"no exponent for small numbers", QStringLiteral("Average"), QVariant(0.0001),
         QStringLiteral("0.0001")},
        {"shortest form of a binary fraction", QStringLiteral("Score"), QVariant(0.1 + 0.2),
         QStringLiteral("0.30000000000000004")},
        {"integer", QStringLiteral("ClassNum"), QVariant(qlonglong(7)), QStringLiteral("7")},
        {"null", QStringLiteral("Err1"), QVariant(QMetaType(QMetaType::QString)), QString()},
        {"invalid", QStringLiteral("Err1"), QVariant(), QString()},
        {"student text as sent", QStringLiteral("TestDay"), QVariant(QStringLiteral(" 2024/5/1 ")),
         QStringLiteral(" 2024/5/1 ")},
        {"student number text keeps its form", QStringLiteral("Score1"),
         QVariant(QStringLiteral("85.0")), QStringLiteral("85.0")},
        {"receipt time in the log's format", QStringLiteral("UploadDay"),
         QVariant(QStringLiteral("2024-05-01 09:08:07")), QStringLiteral("2024/05/01 09:08:07")},
        {"receipt time field in any letter case", QStringLiteral("UPloadDay"),
         QVariant(QStringLiteral("2024-12-31 23:59:59")), QStringLiteral("2024/12/31 23:59:59")},
        {"receipt time in ISO form", QStringLiteral("UploadDay"),
         QVariant(QStringLiteral("2024-05-01T09:08:07")), QStringLiteral("2024/05/01 09:08:07")},
        {"a receipt time that is no time stays", QStringLiteral("UploadDay"),
         QVariant(QStringLiteral("昨天")), QStringLiteral("昨天")},
        {"date-time value", QStringLiteral("TestDay"),
         QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
         QStringLiteral("2024/01/02 03:04:05")},
    };
    for (const TextCase& each : cases)
        EXPECT_EQ(ExportValues::text(each.field, each.value), each.text) << each.what;
}

// Text becomes a number only as a plain decimal: an optional minus, digits and a fraction with
// digits after the point. Leading zeros as in 0103, exponents, blanks, a plus sign, letters and
// full-width digits keep it text, while 0 and 0.5 pass. 15 digits is the longest text accepted
// here.
TEST(ExportValuesTest, WorkbookNumbersAreNumericValuesAndPlainDecimals) {
    const NumberCase cases[] = {
        {"REAL", QVariant(85.5), 85.5},
        {"INTEGER", QVariant(qlonglong(3)), 3.0},
        {"plain decimal text", QVariant(QStringLiteral("85")), 85.0},
        {"fraction text", QVariant(QStringLiteral("0.5")), 0.5},
        {"negative text", QVariant(QStringLiteral("-2.5")), -2.5},
        {"zero", QVariant(QStringLiteral("0")), 0.0},
        {"seat with leading zero stays text", QVariant(QStringLiteral("0103")), std::nullopt},
        {"exponent stays text", QVariant(QStringLiteral("1e3")), std::nullopt},
        {"blank around stays text", QVariant(QStringLiteral(" 85")), std::nullopt},
        {"trailing point stays text", QVariant(QStringLiteral("85.")), std::nullopt},
        {"plus sign stays text", QVariant(QStringLiteral("+5")), std::nullopt},
        {"ID stays text", QVariant(QStringLiteral("A123456789")), std::nullopt},
        {"16 digits would lose one", QVariant(QStringLiteral("1234567890123456")), std::nullopt},
        {"15 digits are kept", QVariant(QStringLiteral("123456789012345")), 123456789012345.0},
        {"full-width digits stay text", QVariant(QStringLiteral("８５")), std::nullopt},
        {"empty", QVariant(QString()), std::nullopt},
        {"null", QVariant(QMetaType(QMetaType::Double)), std::nullopt},
    };
    for (const NumberCase& each : cases)
        EXPECT_EQ(ExportValues::number(QStringLiteral("Score1"), each.value), each.number)
            << each.what;
    // The field matters too: a numeric UploadDay value is not turned into a workbook number.
    EXPECT_EQ(ExportValues::number(QStringLiteral("UploadDay"), QVariant(20240501.0)),
              std::nullopt);
}

// Dates the workbook writes as date cells: the date fields when their text is a valid date.
TEST(ExportValuesTest, DateFieldsThatReadAsDatesAreDates) {
    using Date = ExportValues::Date;
    // date() gives a date, and a time when the text has one, for the date fields here in any
    // letter case, but only when the text is a real calendar date and clock time. An impossible
    // day or hour, text that is no date, a null value or a field such as Tno gives nullopt.
    const struct {
        const char* field;
        QVariant value;
        std::optional<Date> date;
    } cases[] = {
        {"TestDay", QStringLiteral("2025/6/12"), Date{QDate(2025, 6, 12), std::nullopt}},
        {"TestDate", QStringLiteral("2025/06/12 08:15:00"),
         Date{QDate(2025, 6, 12), QTime(8, 15, 0)}},
        {"UploadDay", QStringLiteral("2025-06-12 08:15:09"),
         Date{QDate(2025, 6, 12), QTime(8, 15, 9)}},
        {"uploadday", QStringLiteral("2025-06-12T08:15:09"),
         Date{QDate(2025, 6, 12), QTime(8, 15, 9)}},
        {"TestDay", QStringLiteral("2025/2/30"), std::nullopt},
        {"TestDay", QStringLiteral("2025/06/12 25:00:00"), std::nullopt},
        {"TestDay", QStringLiteral("昨天"), std::nullopt},
        {"TestDay", QVariant(QMetaType(QMetaType::QString)), std::nullopt},
        {"Tno", QStringLiteral("2025/6/12"), std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.field) + " " + each.value.toString().toStdString());
        const std::optional<Date> date = ExportValues::date(QLatin1String(each.field), each.value);
        // Presence is asserted first, so the dereferences below run only when both sides hold a
        // date.
        ASSERT_EQ(date.has_value(), each.date.has_value());
        if (!date)
            continue;
        EXPECT_EQ(date->date, each.date->date);
        EXPECT_EQ(date->time, each.date->time);
    }
}
