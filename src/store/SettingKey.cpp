/*
 * Keeps the single static table of settings keys. Each key pairs an ini name with a pointer to a
 * Settings member, wrapped in a variant case that gives its type and, for numbers, its range. find
 * looks a name up exactly, and nearest suggests a key within two edits, ignoring case. current and
 * defaultText read a field back as text, and allowed and refusal describe its range. apply trims,
 * checks and writes a value into a Settings. Settings::load relies on find, nearest and apply.
 */
#include "store/SettingKey.h"

#include "store/Settings.h"
#include "store/TextCodec.h"

#include <algorithm>

namespace {
// How many single-letter changes turn `a` into `b` (letters compared without case).
int editDistance(const QString& a, const QString& b) {
    // Levenshtein distance kept in two rows. previous[j] is the distance from the first i-1
    // letters of a to the first j letters of b; it starts as 0, 1, 2, and so on.
    QList<int> previous(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        QList<int> row(b.size() + 1);
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const bool same = a.at(i - 1).toLower() == b.at(j - 1).toLower();
            // The cheapest of deleting a letter, inserting one, or substituting, which costs 0
            // when the letters match. For example, "colums" against "columns" ends at 1.
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
        }
        previous = row;
    }
    // If a is empty the loop never runs, and the result is b's length.
    return previous[b.size()];
}
} // namespace

// The name is read as Latin-1, while comment and emptyMeans are read as UTF-8 because they hold
// Chinese text. A null emptyMeans becomes a null QString, so emptyMeans() returns an empty string.
SettingKey::SettingKey(const char* name, Field field, const char* comment, const char* emptyMeans)
    : m_name(QString::fromLatin1(name)), m_field(field), m_comment(QString::fromUtf8(comment)),
      m_emptyMeans(emptyMeans ? QString::fromUtf8(emptyMeans) : QString()) {}

// A port key stores no bounds; apply uses 0 to 65535 for it.
SettingKey SettingKey::port(const char* name, quint16 Settings::*field, const char* comment) {
    return SettingKey(name, Port{field}, comment, nullptr);
}

SettingKey SettingKey::number(const char* name, int Settings::*field, qint64 low, qint64 high,
                              const char* comment) {
    return SettingKey(name, Number{field, low, high}, comment, nullptr);
}

SettingKey SettingKey::bytes(const char* name, qint64 Settings::*field, qint64 low, qint64 high,
                             const char* comment) {
    return SettingKey(name, Bytes{field, low, high}, comment, nullptr);
}

SettingKey SettingKey::encoding(const char* name, QByteArray Settings::*field,
                                const char* comment) {
    return SettingKey(name, Encoding{field}, comment, nullptr);
}

SettingKey SettingKey::text(const char* name, QString Settings::*field, const char* comment,
                            const char* emptyMeans) {
    return SettingKey(name, Text{field}, comment, emptyMeans);
}

const QList<SettingKey>& SettingKey::all() {
    // The order here is the order the settings file lists keys in, and the order nearest uses to
    // break ties. The board/columns upper bound is Settings::kMostBoardColumns, so this check and
    // the seat board share one limit.
    static const QList<SettingKey> keys{
        port("ports/control", &Settings::controlPort,
             "學生電腦的控制連線（登入、進度、成績）連到主控台的連接埠"),
        port("ports/files", &Settings::filesPort, "學生電腦回傳測驗結果檔案的連接埠"),
        port("ports/student", &Settings::studentPort,
             "學生電腦上接收派送檔案的連接埠（主控台連過去）"),
        port("ports/oa", &Settings::oaPort, "ZRB2003CAI 試卷派送系統的連接埠"),
        encoding("network/encoding", &Settings::encoding,
                 "與學生電腦往來文字的編碼：CP950（Big5）或 UTF-8，須與學生端程式相同"),
        number("network/settleMs", &Settings::settleMs, 1, 10000,
               "收到的訊息安靜多久（毫秒）就算收完"),
        number("network/graceMs", &Settings::graceMs, 1, 600000,
               "還不可能完整的訊息（關鍵字或欄位不足）最多等多久（毫秒）補齊，之後算失敗"),
        bytes("network/bufferCap", &Settings::bufferCap, 4096, 256LL * 1024 * 1024,
              "一條連線送來超過這麼多位元組仍不成一則訊息，就關閉它"),
        bytes("network/outputCap", &Settings::outputCap, 4096, 256LL * 1024 * 1024,
              "一條連線還沒讀走的回覆超過這麼多位元組（學生端不讀回覆），就關閉它"),
        number("network/messageMs", &Settings::messageMs, 100, 3600000,
               "一則訊息從第一個位元組到最後一個最多花多久（毫秒），太慢的連線關閉"),
        number("network/maxPerAddress", &Settings::maxPerAddress, 1, 1000,
               "同一個位址在控制與檔案連接埠各可有幾條連線，多的立即關閉"),
        number("network/maxConnections", &Settings::maxConnections, 1, 100000,
               "控制與檔案連接埠各自總共可有幾條連線"),
        number("network/fieldCap", &Settings::fieldCap, 16, 1024 * 1024,
               "學生電腦送來的一個欄位最長幾個字，超過算失敗"),
        number("logs/peerRecordsPerMinute", &Settings::logPerMinute, 1, 10000,
               "同一個位址一分鐘內最多在 KeyinErrMsg.log 寫幾筆失敗記錄，其餘合為一筆計數"),
        bytes("logs/maxBytes", &Settings::logMaxBytes, 4096, 1024LL * 1024 * 1024,
              "錯誤記錄檔與測驗檔案收錄異常檔超過這個大小（位元組）就換新檔，保留五個舊檔"),
        number("dispatch/parallel", &Settings::dispatchParallel, 1, 256,
               "派送檔案時同時傳給幾台電腦（1：一台接一台）"),
        number("board/columns", &Settings::boardColumns, 1, Settings::kMostBoardColumns,
               "座位圖每列幾個座位；座位圖上的「每列座位數」會改寫這個值"),
        text("paths/drive", &Settings::drivePath,
             "報表、RPT 檔、異常記錄與 StuIP.txt 寫到哪個資料夾", "資料夾本身"),
        text("database/password", &Settings::databasePassword,
             "保留給伺服器資料庫使用；SQLite 沒有密碼"),
        number("backup/keep", &Settings::backupKeep, 0, 1000,
               "主控台在 backups 資料夾保留幾份自己的備份（0：不備份）"),
    };
    return keys;
}

// The comparison is exact and case-sensitive, so "Ports/Control" is not found here; nearest then
// suggests it, at distance 0. The pointer refers into the static list and stays valid.
const SettingKey* SettingKey::find(const QString& name) {
    for (const SettingKey& key : all()) {
        if (key.name() == name)
            return &key;
    }
    return nullptr;
}

// Starting at 3 accepts only distances of 0 to 2. Because the test is strict, a tie keeps the key
// listed first.
QString SettingKey::nearest(const QString& name) {
    QString best;
    int bestDistance = 3; // farther than two letters is another word, not a slip
    for (const SettingKey& key : all()) {
        // A key written outside its section ("columns" for "board/columns") is matched by its
        // entry alone.
        const int distance = name.contains(QLatin1Char('/')) ? editDistance(name, key.name())
                                                             : editDistance(name, key.entry());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = key.name();
        }
    }
    return best;
}

// The text before the first '/', or the whole name when it has none.
QString SettingKey::section() const {
    return m_name.section(QLatin1Char('/'), 0, 0);
}

// Everything after the first '/'; empty for a name without one.
QString SettingKey::entry() const {
    return m_name.section(QLatin1Char('/'), 1);
}

// Encoding bytes are read as Latin-1 and Text as it is. Port, Number and Bytes all go through
// QString::number.
QString SettingKey::current(const Settings& settings) const {
    return std::visit(
        [&settings](const auto& field) -> QString {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, Encoding>)
                return QString::fromLatin1(settings.*field.field);
            else if constexpr (std::is_same_v<T, Text>)
                return settings.*field.field;
            else
                return QString::number(settings.*field.field);
        },
        m_field);
}

// Reads the field from a default Settings, so it gives the value the member initializer sets.
QString SettingKey::defaultText() const {
    return current(Settings::defaults(QString()));
}

// Number and Bytes share the last branch, which prints their own low and high.
QString SettingKey::allowed() const {
    return std::visit(
        [](const auto& field) -> QString {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, Port>)
                return QStringLiteral("0 到 65535 的整數（0：由系統指定）");
            else if constexpr (std::is_same_v<T, Encoding>)
                return QStringLiteral("CP950 或 UTF-8");
            else if constexpr (std::is_same_v<T, Text>)
                return QStringLiteral("任何文字");
            else
                return QStringLiteral("%1 到 %2 的整數").arg(field.low).arg(field.high);
        },
        m_field);
}

// Quotes the value as given, before trimming.
QString SettingKey::refusal(const QString& text) const {
    return QStringLiteral("%1 的值「%2」不正確，必須是 %3").arg(m_name, text, allowed());
}

// Surrounding spaces are ignored when checking, but a refusal echoes the original text. A refused
// value returns before writing, so the field keeps its earlier value.
std::optional<QString> SettingKey::apply(const QString& text, Settings& settings) const {
    const QString value = text.trimmed();
    return std::visit(
        [&](const auto& field) -> std::optional<QString> {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, Encoding>) {
                if (!TextCodec::isSupported(value.toLatin1()))
                    return refusal(text);
                // Once TextCodec accepts the name, it is stored upper-cased, whatever case the
                // file used.
                settings.*field.field = value.toLatin1().toUpper();
            } else if constexpr (std::is_same_v<T, Text>) {
                // Text is never refused, and an empty value is stored as empty.
                settings.*field.field = value;
            } else {
                bool ok = false;
                // Non-digits, trailing characters and an empty value all leave ok false; "8x" is
                // refused, for example.
                const qint64 number = value.toLongLong(&ok);
                qint64 low = 0;
                qint64 high = 65535;
                // Port has no low or high members; this branch is compiled only for Number and
                // Bytes, and Port keeps 0 to 65535.
                if constexpr (!std::is_same_v<T, Port>) {
                    low = field.low;
                    high = field.high;
                }
                // For example, settleMs "0" is below its low of 1, and "70000" is above any port.
                if (!ok || number < low || number > high)
                    return refusal(text);
                using Value = std::remove_reference_t<decltype(settings.*field.field)>;
                // The range check comes first, so for every bound in all() the cast to quint16,
                // int or qint64 receives a value that fits.
                settings.*field.field = static_cast<Value>(number);
            }
            return std::nullopt;
        },
        m_field);
}
