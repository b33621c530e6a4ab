/*
 * Builds the pane texts from fixed pieces. Each begins with three blanks and names either the
 * address alone or, with withStudent, the student, the computer and the address. refused is the
 * common form behind offline and the errors-pane lines, with the reason appended as given.
 * accepted and refused differ only in the gap before the address, two blanks against three.
 * dispatched and confirmed likewise differ in the gap after the student as well as in their verb.
 */
#include "server/OaLogLines.h"

namespace OaLogLines {

namespace {
// The student and the computer in front of the address; `gap` is the blanks before the address.
QString named(const OaPeer& peer, const QString& gap) {
    return QStringLiteral("   學生：") + peer.student() + QStringLiteral("  電腦名稱：") +
           peer.computer() + gap + QStringLiteral("電腦IP位址：") + peer.ip;
}
} // namespace

QString accepted(const OaPeer& peer, bool withStudent) {
    const QString who = withStudent ? named(peer, QStringLiteral("  "))
                                    : QStringLiteral("   電腦IP位址：") + peer.ip;
    return who + QStringLiteral(" 已連線...");
}

QString offline(const OaPeer& peer, bool withStudent) {
    // The offline line is the refused form with the fixed reason, so both share one layout.
    return refused(peer, withStudent, QStringLiteral(" 已離線..."));
}

QString refused(const OaPeer& peer, bool withStudent, const QString& reason) {
    const QString who = withStudent ? named(peer, QStringLiteral("   "))
                                    : QStringLiteral("   電腦IP位址：") + peer.ip;
    return who + reason;
}

QString dispatched(const OaPeer& peer, bool withStudent, const QString& paper) {
    const QString to = withStudent ? QStringLiteral("學生：") + peer.student() +
                                         QStringLiteral("  IP位址：") + peer.ip
                                   : QStringLiteral("IP位址：") + peer.ip;
    return QStringLiteral("   試卷編號：") + paper + QStringLiteral(" 已被派送到 ") + to +
           QStringLiteral(" 的電腦");
}

QString confirmed(const OaPeer& peer, bool withStudent, const QString& paper) {
    const QString to = withStudent ? QStringLiteral("學生：") + peer.student() +
                                         QStringLiteral("   IP位址：") + peer.ip
                                   : QStringLiteral("IP位址：") + peer.ip;
    return QStringLiteral("   試卷編號：") + paper + QStringLiteral(" 已確實被派送到 ") + to +
           QStringLiteral(" 的電腦");
}

QString keyinRefusedOffice() {
    return QStringLiteral(" 連線模式錯誤，因為電腦位址以 OA 網路會考模式登入");
}

QString officeRefusedKeyin() {
    return QStringLiteral(" 連線模式錯誤，因為電腦位址以 中文輸入模式登入");
}

QString unknownMode() {
    return QStringLiteral(" 連線發生錯誤，因為電腦位址以不明模式登入");
}

QString forcedClose() {
    return QStringLiteral(" 發生連線錯誤，連線強制關閉");
}

} // namespace OaLogLines
