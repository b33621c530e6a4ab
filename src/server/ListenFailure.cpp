/*
 * Builds the listen-failure message: the port and the system's error text, a blank line, then
 * advice chosen by the error. A port in use gets the advice to close the other program or change
 * the setting. An access error below port 1024 gets the setcap command for this executable or a
 * higher port. Anything else gets a general network hint.
 */
#include "server/ListenFailure.h"

#include "store/Settings.h"

#include <QCoreApplication>

namespace ListenFailure {

QString text(quint16 port, const QString& settingKey, QAbstractSocket::SocketError error,
             const QString& errorString) {
    const QString eol = QStringLiteral("\n");
    const QString ini = QString::fromLatin1(Settings::kFileName);
    QString message =
        QStringLiteral("無法在連接埠 %1 接受學生電腦連線（%2）。").arg(port).arg(errorString) +
        eol + eol;
    if (error == QAbstractSocket::AddressInUseError) {
        message += QStringLiteral("連接埠 %1 已被其他程式使用：請關閉使用它的程式"
                                  "（可用 ss -ltnp 查看是哪個程式），")
                       .arg(port) +
                   eol +
                   QStringLiteral("或在資料夾中的 %1 把 %2 改成其他連接埠"
                                  "（學生電腦也要改用同一個連接埠）。")
                       .arg(ini, settingKey);
    } else if (error == QAbstractSocket::SocketAccessError && port < 1024) {
        message += QStringLiteral("1024 以下的連接埠需要權限，請執行：") + eol +
                   QStringLiteral("sudo setcap 'cap_net_bind_service=+ep' ") +
                   QCoreApplication::applicationFilePath() + eol +
                   QStringLiteral("或在資料夾中的 %1 把 %2 改成 1024 以上的連接埠"
                                  "（學生電腦也要改用同一個連接埠）。")
                       .arg(ini, settingKey);
    } else {
        message += QStringLiteral("請檢查網路設定，或在資料夾中的 %1 把 %2 改成其他連接埠。")
                       .arg(ini, settingKey);
    }
    return message;
}

} // namespace ListenFailure
