/*
 * Helpers of the OA fixture: they put questions into AllDetial and papers into OAGRP, and write
 * files into the test's data folder.
 */
#include "OaFixture.h"

#include <QDir>
#include <QFile>

void OaFixture::addQuestion(const QString& number, const QString& fileNum, const QString& title) {
    exec(QStringLiteral("INSERT INTO AllDetial (題號, FileNum, 題目標題) VALUES (?, ?, ?)"),
         {number, fileNum, title});
}

void OaFixture::addQuestions(const QString& kind, int count) {
    for (int i = 1; i <= count; ++i) {
        // Numbers are two digits: addQuestions("Word", 3) adds Word01/W01/題目1 through
        // Word03/W03/題目3.
        const QString two = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        addQuestion(kind + two, kind.left(1) + two, QStringLiteral("題目%1").arg(i));
    }
}

void OaFixture::addPaper(const QString& caption, const QString& kind, const QString& fileNum,
                         const QString& score, bool selected) {
    QStringList numbers;
    // FileNo keeps the first three characters of each comma-separated entry, so "W01 運動會邀請函,W03
    // …,W05 …" gives "W01,W03,W05".
    for (const QString& entry : fileNum.split(QLatin1Char(',')))
        numbers << entry.left(3);
    // Selected is stored as 1 or 0, AP holds the kind, and AddDate is the same fixed text for
    // every paper.
    exec(QStringLiteral("INSERT INTO OAGRP (Selected, Caption, FileNum, FileNo, Score, AP, "
                        "AddDate) VALUES (?, ?, ?, ?, ?, ?, '2025/01/02 03:04:05')"),
         {selected ? 1 : 0, caption, fileNum, numbers.join(QLatin1Char(',')), score, kind});
}

QString OaFixture::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dataDir()).filePath(name);
    QFile file(path);
    // A failed open is only recorded as a failure; the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}
