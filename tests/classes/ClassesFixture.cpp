/*
 * Seeds rows into the class table, the session table and the two temporary score tables through
 * parameterised INSERTs on top of TestDatabase, and points the context's settings at the test's
 * data folder. Each helper writes one row. Score rows always carry the ID "S1", so seeded scores
 * differ only in subject (Keyin) and in class or session.
 */
#include "ClassesFixture.h"

void ClassesFixture::SetUp() {
    // The base SetUp must run first so the database and dataDir() exist before settings are built
    // from that folder.
    TestDatabase::SetUp();
    context.settings = Settings::defaults(dataDir());
}

void ClassesFixture::addClass(const QString& name, const QString& teacher,
                              const QString& createDate, int maxClass, const QString& visible) {
    // Values bind in the statement's column order, so visible comes before createDate here
    // although the parameters arrive in another order.
    exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher, IsVisable, CreateDate, "
                        "MaxClass) VALUES (?, ?, ?, ?, ?)"),
         {name, teacher, visible, createDate, maxClass});
}

void ClassesFixture::addSession(const QString& number, const QString& teacher,
                                const QString& createDate, const QString& visible) {
    exec(QStringLiteral("INSERT INTO RemotTestNumTable (TestNum, Teacher, IsVisable, CreateDate) "
                        "VALUES (?, ?, ?, ?)"),
         {number, teacher, visible, createDate});
}

void ClassesFixture::addPracticeScore(const QString& className, const QVariant& keyin) {
    // Keyin is a QVariant so a test can pass a null one and store a score that has no subject.
    exec(QStringLiteral("INSERT INTO Temp_Homescore (ID, Keyin, ClassNameB) VALUES (?, ?, ?)"),
         {QStringLiteral("S1"), keyin, className});
}

void ClassesFixture::addTestScore(const QString& session, const QVariant& keyin) {
    exec(QStringLiteral(
             "INSERT INTO Temp_TestScore_Collection (ID, Keyin, TestNumB) VALUES (?, ?, ?)"),
         {QStringLiteral("S1"), keyin, session});
}
