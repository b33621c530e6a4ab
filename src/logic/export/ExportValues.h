#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

// How a database value reads in every export: a null value is empty; a number is written in its
// shortest form without exponent or padding (85, 85.5); the console's receipt time (`UploadDay`)
// as "yyyy/MM/dd HH:mm:ss", the error log's format; any other text exactly as it was stored.
class ExportValues {
public:
    static QString text(const QString& field, const QVariant& value);

    // The number a workbook cell holds for the value; nullopt for a text cell. Numeric values are
    // numbers, and so is text that is a plain decimal number without a leading zero ("85",
    // "-2.5", "0.5"; not "0103", "1e3" or " 85") and with no more digits than a cell keeps
    // exactly.
    static std::optional<double> number(const QString& field, const QVariant& value);

    static QString shortest(double value);

    // A date the workbook holds as a date cell: the test and practice dates (`TestDay`,
    // `TestDate`) and the receipt time (`UploadDay`) when their text reads as a valid date,
    // with or without a time ("2025/6/12", "2025/06/12 08:15:00", "2025-06-12 08:15:00").
    struct Date {
        QDate date;
        std::optional<QTime> time;
    };
    static std::optional<Date> date(const QString& field, const QVariant& value);
};
