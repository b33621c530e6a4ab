#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

    // Splits the text at its first blank. Throws ProtocolFailure::MissingBlank without one.
    static ControlMessage parse(const QString& text);

    ControlCommand command = ControlCommand::Unknown;
    QString keyword;    // between the brackets, as sent
    QString parameters; // everything after the first blank

    // The parameters split on `separator`; throws ProtocolFailure::TooFewFields when fewer than
    // `needed` fields come out.
    QStringList fields(QChar separator, qsizetype needed) const;

    // Field readers that throw ProtocolFailure::BadValue on text that is not a number / truth
    // value. Truth values: "True"/"False" in any letter case, or a number (non-zero is true).
    static double number(const QString& text, const QString& what);
    static bool isNumber(const QString& text);
    static bool truth(const QString& text, const QString& what);
};
