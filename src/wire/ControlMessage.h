#pragma once

#include "wire/MessageRules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TextCodec;

// Commands a student PC sends on the control connection.
enum class ControlCommand {
    CheckUserExit,
    EnterMode,
    ClientReadytoSendScore,
    ScoreSendFromClient,
    EndSendScore,
    FileSendedSucess,
    ClientRecivedFiled,
    UpdateState,
    AskSchoolCod,
    DisableZYSuccess,
    SubtractScoreSuccess,
    ClientSystemSet,
    Quit,
    Unknown,
};

// One control message, "[Keyword] parameters". Parsing is total: anything that does not fit
// throws ProtocolFailure.
class ControlMessage {
public:
    // The keywords of the student-to-console catalogue (ASCII, as spelt on the wire); the framer
    // cuts messages where one of them begins.
    static const QList<QByteArray>& keywords();

    // The longest tail that may still wait for its rest, in bytes: a hundred times a real score
    // record. A longer one is complete after the quiet time, as any tail used to be.
    static constexpr qsizetype kLongestWaitingTail = 32 * 1024;

    // How many fields a score record needs to be filed; 0 when the console would refuse it.
    using RecordFields = std::function<qsizetype(const QStringList& record)>;
    // The control channel's framing: its keywords, and a tail waits for more bytes while it ends
    // inside a character or is cut short (isCutShort, on the tail decoded with the wire codec).
    static MessageRules framingRules(std::shared_ptr<const TextCodec> codec,
                                     RecordFields recordFields);
    // Whether `text` cannot be a whole message yet: a parameter list with fewer fields than its
    // command reads, a truth value that is still a strict prefix of "True" or "False", or a score
    // record with fewer fields than `recordFields` says.
    static bool isCutShort(const QString& text, const RecordFields& recordFields);

    // How many fields `command` reads from its parameter list (0: none, or one value).
    static qsizetype fieldsRead(ControlCommand command);
    // Whether `command` reads its parameters at all (a list or one value).
    static bool readsParameters(ControlCommand command);

    // Splits the text at its first blank. Throws ProtocolFailure::MissingBlank without one.
    // `fieldCap`: the longest field accepted, in characters (0: no cap).
    static ControlMessage parse(const QString& text, int fieldCap = 0);

    ControlCommand command = ControlCommand::Unknown;
    QString keyword;    // between the brackets, as sent
    QString parameters; // everything after the first blank
    int fieldCap = 0;

    // The parameters split as the command reads them ("," or "|"); throws
    // ProtocolFailure::TooFewFields when fewer fields come out than the command reads, and
    // FieldTooLong for a field past the cap.
    QStringList fields() const;
    // The same with an explicit separator and count.
    QStringList fields(QChar separator, qsizetype needed) const;
    // The parameters as one value (a memo, a setting); throws FieldTooLong past the cap.
    QString value() const;

    // `text` split on `separator`, checked as `fields` checks; `what` names it in the reason.
    static QStringList split(const QString& text, QChar separator, qsizetype needed, int fieldCap,
                             const QString& what);

    // Field readers that throw ProtocolFailure::BadValue on text that is not a number / truth
    // value. Numbers are finite and at most kLargestNumber in size; truth values are
    // "True"/"False" in any letter case, or a number (non-zero is true).
    static constexpr double kLargestNumber = 1e9;
    static double number(const QString& text, const QString& what);
    static bool isNumber(const QString& text);
    // A whole number in low..high (a fraction is rounded), checked before it is converted.
    static int integer(const QString& text, const QString& what, int low, int high);
    static bool truth(const QString& text, const QString& what);
};
