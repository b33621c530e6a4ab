/*
 * Keeps the four typing subjects in one static list and derives from it, by subject code, the
 * result folder and the bound SQL filter on Keyin. condition() and values() are used as a pair:
 * the placeholders of one match the values of the other.
 */
#include "core/TypingSubjects.h"

namespace {
const QString kChinese = QStringLiteral("CHN");
}

const QList<TypingSubjects::Option>& TypingSubjects::options() {
    static const QList<Option> all{
        {QStringLiteral("中文輸入成績"), kChinese, QStringLiteral("CTest")},
        {QStringLiteral("英文輸入成績"), QStringLiteral("ENG"), QStringLiteral("ETest")},
        {QStringLiteral("數字輸入成績"), QStringLiteral("NUM"), QStringLiteral("NTest")},
        {QStringLiteral("日文輸入成績"), QStringLiteral("JPN"), QStringLiteral("JTest")},
    };
    return all;
}

QString TypingSubjects::codeAt(int index) {
    return index >= 0 && index < options().size() ? options().at(index).code : QString();
}

QString TypingSubjects::folderOf(const QString& code) {
    for (const Option& option : options()) {
        if (option.code == code)
            return option.folder;
    }
    return {};
}

QString TypingSubjects::returnFolderOf(const QString& code) {
    // Example: " cHn " trims and uppercases to "CHN" and gives "CTest". "XYZ" finds no folder and
    // falls back to the Chinese one.
    const QString folder = folderOf(code.trimmed().toUpper());
    return folder.isEmpty() ? folderOf(kChinese) : folder;
}

QString TypingSubjects::condition(const QString& code) {
    if (code.isEmpty())
        return {};
    // The three placeholders here pair, in order, with the three codes values() returns. A NULL
    // Keyin makes NOT IN unknown, so such rows are not picked.
    if (code == kChinese)
        return QStringLiteral("Keyin NOT IN (?, ?, ?)");
    return QStringLiteral("Keyin = ?");
}

QVariantList TypingSubjects::values(const QString& code) {
    if (code.isEmpty())
        return {};
    if (code == kChinese)
        return {QStringLiteral("ENG"), QStringLiteral("JPN"), QStringLiteral("NUM")};
    return {code};
}
