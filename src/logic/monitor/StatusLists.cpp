/*
 * Builds the texts of the three status lists of linked PCs: the menu and window captions for each
 * Kind, one line per PC, and the message for an empty list. Every line starts with name, seat and
 * computer name. Zhuyin then appends "○" or "Ｘ" from disableZy, Deduction appends subtractScore,
 * and Connected appends nothing.
 */
#include "logic/monitor/StatusLists.h"

QString StatusLists::menuCaption(Kind kind) {
    switch (kind) {
    case Kind::Connected:
        return QStringLiteral("顯示已連線學生清單");
    case Kind::Zhuyin:
        return QStringLiteral("顯示禁用注音狀態");
    case Kind::Deduction:
        return QStringLiteral("顯示扣分標準狀態");
    }
    // Reached only for a value outside Kind; gives an empty caption.
    return QString();
}

QString StatusLists::caption(Kind kind) {
    switch (kind) {
    case Kind::Connected:
        return QStringLiteral("列出已連線學生清單");
    case Kind::Zhuyin:
        return QStringLiteral("列出禁用注音狀態");
    case Kind::Deduction:
        return QStringLiteral("列出扣分標準狀態");
    }
    // Same fallback as menuCaption: empty for an unknown Kind.
    return QString();
}

QString StatusLists::line(Kind kind, const CommandQueries::LinkedPc& pc) {
    QString text = QStringLiteral("姓名：　") + pc.stuName + QStringLiteral("　座號：") +
                   pc.classNum + QStringLiteral("　電腦名稱：") + pc.hostName;
    // Connected matches neither branch, so its line ends after the computer name.
    if (kind == Kind::Zhuyin)
        text += QStringLiteral("　禁用注音：") +
                (pc.disableZy ? QStringLiteral("○") : QStringLiteral("Ｘ"));
    else if (kind == Kind::Deduction)
        text += QStringLiteral("　扣分標準：") + pc.subtractScore;
    return text;
}

QStringList StatusLists::lines(Kind kind, const QList<CommandQueries::LinkedPc>& pcs) {
    QStringList lines;
    // One line per PC, in the order the caller passed them.
    for (const CommandQueries::LinkedPc& pc : pcs)
        lines << line(kind, pc);
    return lines;
}

// Connected gets two lines; Zhuyin and Deduction share the same one-line message.
QStringList StatusLists::emptyText(Kind kind) {
    if (kind == Kind::Connected)
        return {QStringLiteral("目前沒有任何學生電腦連線至監控端"),
                QStringLiteral("或學生成績已繳交，但是已離線")};
    return {QStringLiteral("目前尚未有學生連線，或目前資料整理中...")};
}
