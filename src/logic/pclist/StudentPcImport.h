#pragma once

#include "logic/pclist/PcConnectionModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringListModel>

class Dialogs;
class OfficeConsole;
class QTcpSocket;

// The student PC list (`frm_ImportStuIP`): importing a file of addresses into the list `LV2`
// and connecting to every listed PC at the office-test console's port, the state of each
// connection in `LV`, updated as each attempt succeeds or fails. The outgoing connections belong
// to this object and end with it.
class StudentPcImport : public QObject {
    Q_OBJECT
public:
    // An attempt still without an answer after this long counts as failed.
    static constexpr int kConnectTimeoutMs = 10000;

    // `startFolder`: where the file dialog starts (the drive folder).
    StudentPcImport(OfficeConsole& console, Dialogs& dialogs, const QString& startFolder,
                    QObject* parent = nullptr);
    ~StudentPcImport() override;

    static QString title() { return QStringLiteral("匯入學生電腦清單"); }
    static QString importQuestion();
    static QString notListeningMessage() {
        return QStringLiteral("您尚未啟動網路監控功能，學生端連不上教師端");
    }
    static QString doneMessage() { return QStringLiteral("連線作業完成"); }

    QStringListModel* pending() { return &m_pending; }
    PcConnectionModel* states() { return &m_states; }

    // "清單匯入".
    void importList();
    // "連線清單中所有的電腦".
    void connectAll();

signals:
    // The console does not listen: the window closes.
    void closeRequested();

private:
    void dropSockets();
    void watch(QTcpSocket* socket, int row);

    OfficeConsole& m_console;
    Dialogs& m_dialogs;
    QString m_startFolder;
    QStringListModel m_pending;
    PcConnectionModel m_states;
    QList<QPointer<QTcpSocket>> m_sockets;
};
