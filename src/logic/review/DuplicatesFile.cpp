/*
 * Builds the duplicates report's file name and refuses labels that hold a path separator, "..", or
 * a control character. It also encodes the report text in code page 950 and writes it through
 * QSaveFile.
 */
#include "logic/review/DuplicatesFile.h"

#include "store/TextCodec.h"

#include <QSaveFile>

namespace {
const QString kEnd = QStringLiteral("重覆匯入資料.txt");
const QString kLineEnd = QStringLiteral("\r\n");
} // namespace

QString DuplicatesFile::fileName(bool testMode, const QString& subject, const QString& label) {
    if (testMode)
        return subject.trimmed().toUpper() + QStringLiteral("_場次") + label + kEnd;
    return QStringLiteral("班級") + label + kEnd;
}

std::optional<QString> DuplicatesFile::refusal(bool testMode, const QString& label) {
    bool control = false;
    for (const QChar c : label)
        control = control || c.category() == QChar::Other_Control;
    if (!control && !label.contains(QLatin1Char('/')) && !label.contains(QLatin1Char('\\')) &&
        !label.contains(QStringLiteral("..")))
        return std::nullopt;
    return (testMode ? QStringLiteral("場次名稱「") : QStringLiteral("班級名稱「")) + label +
           QStringLiteral("」含有「/」、「\\」、「..」或控制字元，"
                          "不能用來命名重覆匯入資料的檔案，請改用其他名稱");
}

QByteArray DuplicatesFile::content(const QString& header, const QStringList& lines) {
    QString text = header + kLineEnd + kLineEnd;
    for (const QString& line : lines)
        text += line + kLineEnd;
    text += kLineEnd;
    return TextCodec::cp950().encode(text);
}

std::optional<QString> DuplicatesFile::write(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that only commit puts in place under the name. A short
    // write or a failed commit therefore leaves any earlier report untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("無法寫入 %1：%2").arg(path, file.errorString());
    return std::nullopt;
}
