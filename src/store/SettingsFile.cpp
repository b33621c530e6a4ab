/*
 * Builds and edits the data folder's settings file as plain text, so that its comment lines
 * survive a change. commentedDefaults walks SettingKey::all() and starts a bracketed header
 * whenever a key's section differs from the key before it, so a section appears once only if its
 * keys are adjacent in that table. writeWhenMissing writes that text only when no file exists.
 * setValue reads the file, or starts from that text, replaces or inserts one line and writes the
 * whole file back. Every write goes through writeText.
 */
#include "store/SettingsFile.h"

#include "store/SettingKey.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
const QString kEol = QStringLiteral("\n");

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed open, write
// or commit leaves the old file as it was; nullopt means the file was written.
Failure writeText(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return QStringLiteral("無法寫入設定檔 %1：%2").arg(path, file.errorString());
    return std::nullopt;
}

// The comment lines above a key in the written file.
QString commentOf(const SettingKey& key) {
    // An empty default is shown as what an empty value means, so the comment never shows a blank
    // default.
    const QString byDefault = key.defaultText().isEmpty()
                                  ? QStringLiteral("空白（%1）").arg(key.emptyMeans())
                                  : key.defaultText();
    return QStringLiteral("; %1").arg(key.comment()) + kEol +
           QStringLiteral("; 預設：%1；可用：%2").arg(byDefault, key.allowed()) + kEol;
}

// Surrounding spaces are ignored: "[board]" and "  [ board ] " are both headers, and sectionOf
// gives "board" for both.
bool isSectionLine(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString sectionOf(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}
} // namespace

// Only the path is worked out here; the file is not touched until a method is called.
SettingsFile::SettingsFile(const QString& dataDir)
    : m_path(QDir(dataDir).filePath(QString::fromLatin1(Settings::kFileName))) {}

QString SettingsFile::commentedDefaults() {
    QString text = QStringLiteral(
        "; Score Monitor 的設定檔。\n"
        "; 以分號開頭的行是說明，主控台不會讀取。要改一個設定：刪掉那一行前面的分號、改它的值，\n"
        "; 存檔後重新啟動主控台。沒有寫出來的設定取預設值；設定名稱或值寫錯時，主控台啟動時\n"
        "; 會說出是哪一個並停止。所有設定的說明也在 man score-monitor 裡。\n");
    // Starts empty, so the first key opens a header unless its own section is empty.
    QString section;
    for (const SettingKey& key : SettingKey::all()) {
        if (key.section() != section) {
            section = key.section();
            text += kEol + QStringLiteral("[%1]").arg(section) + kEol;
        }
        // The entry starts with ';', so the default is shown but not set; setValue's `commented`
        // pattern finds exactly this line later.
        text +=
            commentOf(key) + QStringLiteral(";%1=%2").arg(key.entry(), key.defaultText()) + kEol;
    }
    return text;
}

OrFailure<bool> SettingsFile::writeWhenMissing() {
    // Any existing file, even an empty or unreadable one, is left alone and reported as false.
    if (QFileInfo::exists(m_path))
        return false;
    if (Failure failure = writeText(m_path, commentedDefaults()))
        return OrFailure<bool>::failed(std::move(*failure));
    return true;
}

Failure SettingsFile::setValue(const QString& key, const QString& value) {
    // "board/columns" gives section "board" and entry "columns"; "a/b/c" gives entry "b/c"; a key
    // without '/' gives an empty entry.
    const QString section = key.section(QLatin1Char('/'), 0, 0);
    const QString entry = key.section(QLatin1Char('/'), 1);
    QStringList lines;
    if (QFile file(m_path); file.open(QIODevice::ReadOnly)) {
        // A file ending in a newline splits into a trailing empty element; dropping it stops the
        // join below from adding one more blank line on every save.
        lines = QString::fromUtf8(file.readAll()).split(kEol);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    } else if (file.exists()) {
        return QStringLiteral("無法讀取設定檔 %1：%2").arg(m_path, file.errorString());
    } else {
        // A folder without a settings file gets the commented one, with this value in it.
        lines = commentedDefaults().split(kEol);
        // commentedDefaults always ends in a newline, so the last element is always empty.
        lines.removeLast();
    }
    // The entry is escaped so its characters match literally, and `\s*=` after it stops "columns"
    // from matching "columnsWide=".
    const QRegularExpression active(
        QStringLiteral("^\\s*%1\\s*=").arg(QRegularExpression::escape(entry)));
    const QRegularExpression commented(
        QStringLiteral("^\\s*;\\s*%1\\s*=").arg(QRegularExpression::escape(entry)));
    const QString line = QStringLiteral("%1=%2").arg(entry, value);

    // Starts just after the header and moves past each non-empty line, so a new entry goes before
    // the blank line that separates the next section.
    qsizetype sectionEnd = -1; // after the section's last non-empty line
    qsizetype commentedAt = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines.at(i))) {
            inSection = sectionOf(lines.at(i)) == section;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        // The first active line in the section is replaced and the file is written at once; any
        // later duplicates stay as they are.
        if (active.match(lines.at(i)).hasMatch()) {
            lines[i] = line;
            return writeText(m_path, lines.join(kEol) + kEol);
        }
        if (commentedAt < 0 && commented.match(lines.at(i)).hasMatch())
            commentedAt = i;
        if (!lines.at(i).trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    // Preference order: the commented default is replaced in place, below its comment lines;
    // otherwise the line is appended at the section's end; otherwise a new section with the line
    // is added at the file's end, after a blank line.
    if (commentedAt >= 0)
        lines[commentedAt] = line;
    else if (sectionEnd >= 0)
        lines.insert(sectionEnd, line);
    else
        lines << QString() << QStringLiteral("[%1]").arg(section) << line;
    return writeText(m_path, lines.join(kEol) + kEol);
}
