#pragma once

#include <QString>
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
};
