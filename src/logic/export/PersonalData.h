#pragma once

#include <QString>

// What the student register (`Personal_Collection`) holds about a student for the workbook's
// three extra cells of a test export.
struct PersonalData {
    QString className;
    QString classNum;
    QString birthday;

    // The first register row with that ID and name: "無" stands for a field the row leaves empty
    // (null); no row gives three empty texts. Throws SqlError.
    static PersonalData GetPersonalData(const QString& id, const QString& name);
};
