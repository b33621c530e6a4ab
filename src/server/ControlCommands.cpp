/*
 * Turns one decoded control message from a PC into a CommandOutcome. dispatch parses the text,
 * acts on the PC table, score filing, student register or class list, and fills in the replies and
 * flags for that command. handle wraps it so that a protocol or SQL failure thrown anywhere in
 * dispatch becomes an outcome carrying only the failure. Nothing here touches a socket: the caller
 * sends the replies, sets the tag, stores the score and closes the connection.
 */
#include "server/ControlCommands.h"

#include "core/AppContext.h"
#include "records/ClassListCache.h"
#include "records/ScoreFiling.h"
#include "records/StudentPcTable.h"
#include "records/StudentRegister.h"
#include "wire/ControlMessage.h"
#include "wire/ControlWords.h"

namespace {
// A ClientSystemSet whose fourth field is this text is answered with the school's name and code.
const QString kReadyForTest = QStringLiteral("準備進行測驗一");
} // namespace

ControlCommands::ControlCommands(const AppContext& context, StudentPcTable& pcs,
                                 ScoreFiling& scores, StudentRegister& students,
                                 ClassListCache& classes)
    : m_context(context), m_pcs(pcs), m_scores(scores), m_students(students), m_classes(classes) {}

CommandOutcome ControlCommands::handle(const QString& ip, const QString& text) {
    CommandOutcome outcome;
    try {
        dispatch(ip, text, outcome);
    } catch (const ProtocolFailure& failure) {
        // The partly filled outcome is dropped, so replies queued before the throw are never sent.
        outcome = CommandOutcome{};
        outcome.failure = failure;
    } catch (const SqlError& error) {
        outcome = CommandOutcome{};
        // A database error is reported the same way as a malformed message, through the failure
        // field.
        outcome.failure = ProtocolFailure::statement(error);
    }
    return outcome;
}

QString ControlCommands::schoolNameReply() const {
    return schoolNameReply(m_context.school);
}

QString ControlCommands::schoolNameReply(const SchoolIdentity& school) {
    // Either part empty replaces both: a name with an empty code still gives "Nothing,Nothing".
    if (school.name.isEmpty() || school.code.isEmpty())
        return controlwords::schoolName() + QStringLiteral("Nothing,Nothing");
    return controlwords::schoolName() + school.name + QLatin1Char(',') + school.code;
}

void ControlCommands::dispatch(const QString& ip, const QString& text, CommandOutcome& outcome) {
    const ControlMessage message = ControlMessage::parse(text, m_context.settings.fieldCap);
    // Set from the command kind before the switch; a refused score below clears it again.
    outcome.mayContinue = ControlMessage::readsParameters(message.command);
    switch (message.command) {
    case ControlCommand::CheckUserExit:
        outcome.replies << (m_pcs.contains(ip)
                                ? QStringLiteral("[CheckUserExit=True] ,監控到學生資料")
                                : QStringLiteral("[CheckUserExit=False] ,監控不到學生資料"));
        break;
    case ControlCommand::EnterMode: {
        const QStringList fields = message.fields();
        m_students.registerStudent(fields);
        // The connection's tag joins the third and fifth login fields with a comma.
        outcome.tag = fields[2] + QLatin1Char(',') + fields[4];
        outcome.replies << controlwords::enterSuccess() + m_classes.text(m_context.currentUser);
        break;
    }
    case ControlCommand::ClientReadytoSendScore: {
        // The PC's flag for test or practice is compared with the console's mode; a mismatch is
        // refused with a text naming which kind of score the console is collecting.
        const bool clientTest = ControlMessage::truth(message.fields()[1], message.keyword);
        if (clientTest == m_context.mode.testMode)
            outcome.replies << controlwords::allowSendScore();
        else
            outcome.replies << controlwords::notAllowSendScore() +
                                   (clientTest
                                        ? QStringLiteral("教師端收錄練習成績，並非測驗成績")
                                        : QStringLiteral("教師端收錄測驗成績，並非練習成績"));
        break;
    }
    case ControlCommand::ScoreSendFromClient: {
        QString refusal;
        // A passed check yields the record, which the server stores and acknowledges later; a
        // failed one yields nothing and the refusal text to send.
        outcome.score = m_scores.check(ip, message.fields(), &refusal);
        if (!outcome.score) {
            outcome.replies << refusal;
            // A refused record stays refused: what follows it is not its rest.
            outcome.mayContinue = false;
        }
        break;
    }
    case ControlCommand::FileSendedSucess:
        // The table calls return whether a row changed, so only real changes make the PC table
        // redraw.
        outcome.pcTableChanged = m_pcs.setFileSended(ip);
        break;
    case ControlCommand::ClientRecivedFiled:
        outcome.pcTableChanged = m_pcs.setMemo(ip, message.value());
        break;
    case ControlCommand::UpdateState: {
        // Exactly two fields, otherwise the report is ignored.
        const QStringList fields = message.fields(QLatin1Char(','), 0);
        if (fields.size() == 2)
            outcome.pcTableChanged = m_pcs.updateState(ip, fields[0], fields[1]);
        break;
    }
    case ControlCommand::AskSchoolCod:
        outcome.replies << schoolNameReply();
        break;
    case ControlCommand::DisableZYSuccess:
        outcome.pcTableChanged =
            m_pcs.setDisableZy(ip, ControlMessage::truth(message.value(), message.keyword));
        break;
    case ControlCommand::SubtractScoreSuccess: {
        const QString value = message.value().trimmed();
        // The parsed number is discarded; the trimmed text is what is stored.
        ControlMessage::number(value, message.keyword);
        outcome.pcTableChanged = m_pcs.setSubtractScore(ip, value);
        break;
    }
    case ControlCommand::ClientSystemSet: {
        const QStringList fields = message.fields();
        outcome.pcTableChanged = m_pcs.registerPc(ip, fields);
        // Every ClientSystemSet registers the PC, but only the ready-for-test one is answered.
        if (fields[3] == kReadyForTest)
            outcome.replies << controlwords::registered() + m_context.school.name +
                                   QLatin1Char(',') + m_context.school.code;
        break;
    }
    case ControlCommand::Quit:
        // Quit only sets the flag; the server sends any replies first and then ends the
        // connection.
        outcome.closeConnection = true;
        break;
    case ControlCommand::EndSendScore:
    // These commands leave the outcome empty apart from mayContinue.
    case ControlCommand::Unknown:
        break;
    }
}
