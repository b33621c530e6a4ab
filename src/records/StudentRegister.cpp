#include "records/StudentRegister.h"

#include "store/RelaxedSync.h"
#include "store/Sql.h"

void StudentRegister::registerStudent(const QStringList& fields) {
    // Every login sends the register row again, so a row lost to a power cut comes back at the
    // next login: no need to wait for the disk at each of a classroom's logins.
    RelaxedSync relaxed;
    const QVariantList details{fields[3], fields[4], fields[5], fields[6],
                               fields[7], fields[8], fields[9], fields[10]};
    const int updated = Sql::exec(
        QStringLiteral("UPDATE Personal_Collection SET ClassName = ?, ClassNum = ?, StuNum = ?, "
                       "Teacher = ?, Sex = ?, Birthday = ?, Keyin = ?, Scode = ? "
                       "WHERE ID = ? AND StuName = ?"),
        details + QVariantList{fields[1], fields[2]});
    if (updated == 0) {
        Sql::exec(
            QStringLiteral("INSERT INTO Personal_Collection (ID, StuName, ClassName, ClassNum, "
                           "StuNum, Teacher, Sex, Birthday, Keyin, Scode) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{fields[1], fields[2]} + details);
    }
}
