#pragma once

#include <QString>

class AppContext;
class PreparedStatements;
class StudentPcTable;

// Files the score records of ScoreSendFromClient into the collection table of the running
// collection: typing practice into Temp_Homescore, typing test into Temp_TestScore_Collection,
// OA practice into Temp_STD_SCORE_Collection, OA test into Temp_STD_TestScore_Collection.
// A student sending the same paper again overwrites the earlier row. Each record is one
// transaction, committed to disk before the caller acknowledges it.
class ScoreFiling {
public:
    ScoreFiling(const AppContext& context, PreparedStatements& statements, StudentPcTable& pcs);

    static QString receivedReply() { return QStringLiteral("[ServerReciviedScore] 已收到成績"); }
    // The refusal for a record the console does not collect now, by the console's work mode.
    static QString refusal(const QString& workMode);

    struct Result {
        QString reply;
        bool pcTableChanged = false;
    };
    // `record`: the "|"-separated parameters of the message; `ip`: the sending PC.
    // Throws ProtocolFailure for a record with too few fields, a number field that is not a
    // number, or a failing statement; nothing of the record is stored then.
    Result file(const QString& ip, const QString& record);

private:
    const AppContext& m_context;
    PreparedStatements& m_statements;
    StudentPcTable& m_pcs;
};
