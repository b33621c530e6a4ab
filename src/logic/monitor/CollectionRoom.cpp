/*
 * Sorts the connected PCs into handed-in and not-handed-in by matching each one against the
 * collection table's scores, and formats the window's list lines and counts. handedIn() holds the
 * single rule. split() applies it to each PC in the given order, and the text helpers only format
 * counts the caller computes.
 */
#include "logic/monitor/CollectionRoom.h"

namespace {
// The comparison trims both sides and ignores letter case, so " amy" and "AMY" match.
bool same(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
} // namespace

bool CollectionRoom::handedIn(const Pc& pc, const QList<Score>& scores) {
    const bool knowsName = !pc.name.trimmed().isEmpty();
    const bool knowsComputer = !pc.computer.trimmed().isEmpty();
    // A PC with neither a name nor a computer can match nothing. Without this check, every score
    // would match it.
    if (!knowsName && !knowsComputer)
        return false;
    for (const Score& score : scores) {
        // An unknown side is skipped. A PC known only by its computer name matches any score from
        // that computer.
        if ((!knowsName || same(score.name, pc.name)) &&
            (!knowsComputer || same(score.computer, pc.computer)))
            return true;
    }
    return false;
}

CollectionRoom CollectionRoom::split(const QList<Pc>& connected, const QList<Score>& scores) {
    CollectionRoom room;
    for (const Pc& pc : connected)
        (handedIn(pc, scores) ? room.sent : room.unsent).append(pc);
    return room;
}

QString CollectionRoom::line(const Pc& pc) {
    const QString name = pc.name.trimmed().isEmpty() ? QStringLiteral("（尚未登入）") : pc.name;
    // Until the PC registers its computer name, its IP is shown instead.
    const QString computer = pc.computer.isEmpty() ? pc.ip : pc.computer;
    const QString seat = pc.seat.isEmpty() ? QStringLiteral("－") : pc.seat;
    return QStringLiteral("%1　電腦：%2　座號：%3").arg(name, computer, seat);
}

QString CollectionRoom::unsentCaption(int count) {
    return QStringLiteral("未繳交學生 %1 位").arg(count);
}

QString CollectionRoom::sentCaption(int count) {
    return QStringLiteral("已繳交學生 %1 位").arg(count);
}

QString CollectionRoom::connectedText(int count) {
    return QStringLiteral("已連：%1人").arg(count);
}

QString CollectionRoom::progressText(int handedIn, int roster) {
    return QStringLiteral("已繳交 %1 / %2").arg(handedIn).arg(roster);
}
