#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The report of the scores an import did not take because the permanent table already held an
// equal or better one: a text file in code page 950 in the drive folder, named after the session
// (test) or class batch (practice) of the review, replaced by each import that finds duplicates.
class DuplicatesFile {
public:
    // "CHN_場次01重覆匯入資料.txt" (test) or "班級資一甲重覆匯入資料.txt" (practice).
    static QString fileName(bool testMode, const QString& subject, const QString& label);
    // Why `label` cannot name the file: it holds a path separator, "..", or a control character.
    // nullopt when it can.
    static std::optional<QString> refusal(bool testMode, const QString& label);
    // The header, an empty line, one line per duplicate, and a closing empty line; every line
    // ends in CR LF.
    static QByteArray content(const QString& header, const QStringList& lines);
    // Writes the file so that it is complete or absent under its name. nullopt on success,
    // otherwise what went wrong.
    static std::optional<QString> write(const QString& path, const QByteArray& content);
};
