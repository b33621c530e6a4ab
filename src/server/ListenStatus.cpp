/*
 * Picks the status text from which of the two ports listen.
 */
#include "server/ListenStatus.h"

namespace ListenStatus {

QString text(const Port& control, const Port& files) {
    if (control.listening && files.listening)
        return QStringLiteral("監聽中：%1、%2").arg(control.port).arg(files.port);
    if (!control.listening && !files.listening)
        return QStringLiteral("無法監聽：%1、%2（學生電腦無法連線）")
            .arg(control.port)
            .arg(files.port);
    // Only one port fails here. If control 690 fails while files 700 listens, the text names 690
    // as failing and 700 as listening.
    if (!control.listening)
        return QStringLiteral("無法監聽：%1（學生電腦無法連線）；監聽中：%2")
            .arg(control.port)
            .arg(files.port);
    // Reached only when control listens and the file port does not.
    return QStringLiteral("監聽中：%1；無法監聽：%2（測驗檔案無法回傳）")
        .arg(control.port)
        .arg(files.port);
}

QString waiting(const Port& control) {
    if (!control.listening)
        return QStringLiteral("連接埠 %1 無法監聽，學生電腦無法連線").arg(control.port);
    return QStringLiteral("主控台正在連接埠 %1 監聽，等待學生電腦連線；連線的電腦會出現在這裡。")
        .arg(control.port);
}

} // namespace ListenStatus
