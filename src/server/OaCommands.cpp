/*
 * Handles one message from an office-test client. handle() parses the text, checks field lengths
 * and lets dispatch() fill an OaOutcome for the command. enterMode() checks the requested mode
 * against the console's work mode. Any ProtocolFailure thrown on the way replaces the whole
 * outcome with one that carries only the failure.
 */
#include "server/OaCommands.h"

#include "core/SchoolIdentity.h"
#include "core/WorkMode.h"
#include "server/ControlCommands.h"
#include "wire/OaMessage.h"

namespace {
// The text before the first ":" and the text after it; a body without one cannot be read.
std::pair<QString, QString> splitAtColon(const OaMessage& message) {
    // Only the first colon splits, so "a:b:c" gives "a" and "b:c". left(80) bounds how much of the
    // body goes into the error text.
    const qsizetype colon = message.body.indexOf(QLatin1Char(':'));
    if (colon < 0)
        throw ProtocolFailure{
            ProtocolFailure::TooFewFields,
            QStringLiteral("%1 的內容沒有「:」：%2").arg(message.head, message.body.left(80))};
    return {message.body.left(colon), message.body.mid(colon + 1)};
}
} // namespace

OaCommands::OaCommands(const WorkMode& mode, const SchoolIdentity& school, int fieldCap)
    : m_mode(mode), m_school(school), m_fieldCap(fieldCap) {}

OaOutcome OaCommands::handle(const OaPeer& peer, const QString& text, bool withStudent) const {
    OaOutcome outcome;
    try {
        dispatch(peer, text, withStudent, outcome);
    } catch (const ProtocolFailure& failure) {
        // Resets any replies or lines gathered before the throw, so a failed message never
        // half-answers.
        outcome = OaOutcome{};
        outcome.failure = failure;
    }
    return outcome;
}

// peer is taken by value so enterMode() can set its tag without changing the caller's peer.
void OaCommands::dispatch(OaPeer peer, const QString& text, bool withStudent,
                          OaOutcome& outcome) const {
    const OaMessage message = OaMessage::parse(text);
    checkFieldCap(message);
    switch (message.command) {
    case OaCommand::AskSchoolCod:
        outcome.replies << ControlCommands::schoolNameReply(m_school);
        break;
    case OaCommand::GetTestDataSuccess:
        outcome.confirmedPaper = message.body;
        outcome.lines << OaLine{OaPane::Sent, OaColour::Green,
                                OaLogLines::confirmed(peer, withStudent, message.body)};
        break;
    case OaCommand::ComputerName:
        outcome.computerName = peer.ip + QLatin1Char(',') + message.body;
        break;
    case OaCommand::ConnectionMe:
        break;
    case OaCommand::Message: {
        const auto [said, style] = splitAtColon(message);
        // A style that is not a number becomes 0 through toInt().
        outcome.notice = OaOutcome::Notice{said, style.trimmed().toInt()};
        break;
    }
    case OaCommand::Host:
        // Only checked for a colon; a body without one fails, and nothing is kept.
        splitAtColon(message);
        break;
    case OaCommand::EnterMode:
        enterMode(std::move(peer), message.body, withStudent, outcome);
        break;
    case OaCommand::Quit:
        outcome.left = true;
        break;
    case OaCommand::Unknown:
        outcome.unknownCommand = message.head.left(80);
        break;
    }
}

void OaCommands::enterMode(OaPeer peer, const QString& body, bool withStudent,
                           OaOutcome& outcome) const {
    QString mode = body;
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    // A body "mode,tag" sets the connection's tag, and the tagged copy of peer goes into the log
    // lines. Without a comma the whole body is the mode.
    if (comma >= 0) {
        peer.tag = body.mid(comma + 1);
        outcome.tag = peer.tag;
        mode = body.left(comma);
    }
    QString reason;
    // A console in typing mode that gets an office request replies keyinOnlyError and logs
    // keyinRefusedOffice; any other mode logs unknownMode. A console in neither mode accepts every
    // request.
    if (m_mode.workMode == WorkMode::typing() && mode != WorkMode::typing()) {
        outcome.replies << keyinOnlyError();
        reason = mode == WorkMode::office() ? OaLogLines::keyinRefusedOffice()
                                            : OaLogLines::unknownMode();
    } else if (m_mode.workMode == WorkMode::office() && mode != WorkMode::office()) {
        outcome.replies << officeOnlyError();
        reason = mode == WorkMode::typing() ? OaLogLines::officeRefusedKeyin()
                                            : OaLogLines::unknownMode();
    }
    if (reason.isEmpty()) {
        outcome.lines << OaLine{OaPane::Online, OaColour::Black,
                                OaLogLines::accepted(peer, withStudent)};
        return;
    }
    // A refusal closes the connection after the reply and adds two red error lines: the reason,
    // then the forced close.
    outcome.closeConnection = true;
    outcome.lines << OaLine{OaPane::Errors, OaColour::Red,
                            OaLogLines::refused(peer, withStudent, reason)}
                  << OaLine{OaPane::Errors, OaColour::Red,
                            OaLogLines::refused(peer, withStudent, OaLogLines::forcedClose())};
}

void OaCommands::checkFieldCap(const OaMessage& message) const {
    // A cap of 0 or below turns the check off.
    if (m_fieldCap <= 0)
        return;
    // For EnterMode, each comma-separated part of the body is checked; for every other command,
    // the whole body is one field.
    const QStringList fields = message.command == OaCommand::EnterMode
                                   ? message.body.split(QLatin1Char(','))
                                   : QStringList{message.body};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The field number in the message counts from 0.
        if (fields[i].size() > m_fieldCap)
            throw ProtocolFailure{ProtocolFailure::FieldTooLong,
                                  QStringLiteral("%1 第 %2 欄有 %3 字，超過上限 %4 字")
                                      .arg(message.head.left(80))
                                      .arg(i)
                                      .arg(fields[i].size())
                                      .arg(m_fieldCap)};
    }
}
