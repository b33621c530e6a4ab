#pragma once

#include "wire/ControlWords.h"
#include "wire/ProtocolFailure.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

struct WorkMode;
class StudentPcTable;

// Files the score records of ScoreSendFromClient into the collection table of the running
// collection: typing practice into Temp_Homescore, typing test into Temp_TestScore_Collection,
// OA practice into Temp_STD_SCORE_Collection, OA test into Temp_STD_TestScore_Collection.
// A student sending the same paper again overwrites the earlier row.
//
// Filing has two steps so that records arriving together share one disk sync: `check` parses
// and checks a record without writing anything; `storeInPassBatch` writes checked records into
// the pass's batch, each record atomic on its own (a savepoint), and commits it without a sync:
// its caller syncs the log (LogSync) before it acknowledges any of them.
class ScoreFiling {
public:
    // Where each field of one kind of record goes.
    struct Layout;

    // A checked record, ready to be written.
    class Record {
    public:
        // Whether storing it marks the PC as handed in (typing records do).
        bool marksPc() const;

    private:
        friend class ScoreFiling;
        const Layout* layout = nullptr;
        QString ip;
        QVariantList columnValues;
        QVariantList keyValues;
        double markScore = 0;
        double markErr = 0;
        QString testNum;
        QString id;
        QString tno;
        // Came on the file socket: the PC's row is marked as handed in by file.
        bool returned = false;
        QString stuName;
        QString hostName;
    };

    ScoreFiling(const WorkMode& mode, StudentPcTable& pcs);

    static QString receivedReply() { return controlwords::scoreReceived(); }
    // The refusal for a record the console does not collect now, by the console's work mode.
    static QString refusal(const QString& workMode);

    // How many fields the record needs to be filed now (2 while its mode and kind are unknown);
    // 0 when the console would refuse it.
    qsizetype fieldsNeeded(const QStringList& fields) const;
    // Fields of a typing test record returned on the file socket.
    static qsizetype returnedTestFields();

    // `fields`: the parameters of the message split on "|"; `ip`: the sending PC. Returns
    // nullopt and sets `refusal` when the console does not collect this kind of record now.
    // Throws ProtocolFailure for a record with too few fields or a number field that is not a
    // number of a sensible size.
    std::optional<Record> check(const QString& ip, const QStringList& fields,
                                QString* refusal) const;
    // A typing test record that a student PC sent on the file socket, with the same checks as
    // on the control channel. Such a record is always a test score, whatever collection runs.
    Record checkReturnedTest(const QString& ip, const QStringList& fields) const;
    // Writes the records; per record, nullopt when it is stored or the failure that kept it
    // out. A record that fails leaves nothing behind; when the commit fails, none is stored.
    QList<std::optional<ProtocolFailure>> storeInPassBatch(const QList<Record>& records);

private:
    // Whether `kind` is a strict beginning of a kind the running collection takes.
    bool isCutKind(const QString& kind) const;
    static Record checkedRecord(const Layout& layout, const QString& ip, const QStringList& fields);
    void write(const Record& record);
    // Writes each record under a savepoint of the open transaction.
    QList<std::optional<ProtocolFailure>> writeEach(const QList<Record>& records);

    const WorkMode& m_mode;
    StudentPcTable& m_pcs;
};
