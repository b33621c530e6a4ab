#pragma once

#include <QStringList>

// The student register `Personal_Collection`, kept up to date from the login message: one row
// per ID and name.
class StudentRegister {
public:
    // `fields`: the EnterMode parameters, at least 11: 0 mode, 1 ID, 2 StuName, 3 ClassName,
    // 4 ClassNum, 5 StuNum, 6 Teacher, 7 Sex, 8 Birthday, 9 Keyin, 10 Scode.
    // Throws SqlError when a statement fails.
    void registerStudent(const QStringList& fields);
};
