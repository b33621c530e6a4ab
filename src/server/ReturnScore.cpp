/*
 * Files one score record from a student PC: it decodes and checks the record, hands it to the
 * shared score commits with its answer, and hears in scoreSettled whether it reached the disk. The
 * last record is kept so that bytes a pause cut off can complete it, and it is then filed again
 * without a second answer.
 */
#include "server/ReturnScore.h"

#include "server/ReturnHost.h"
#include "server/ReturnLink.h"
#include "server/ReturnService.h"
#include "server/ScoreCommits.h"
#include "wire/TransferProtocol.h"

#include "core/AppContext.h"
#include "store/TextCodec.h"
#include "wire/ControlMessage.h"

ReturnScore::ReturnScore(ReturnService& service, ReturnLink& link, const QString& ip,
                         Settled settled)
    : m_service(service), m_link(link), m_ip(ip), m_settled(std::move(settled)) {}

ReturnScore::~ReturnScore() {
    // This waiter is withdrawn only while a score is on its way and its commits still exist; the
    // QPointer is null once they are gone.
    if (m_onItsWay && m_commits)
        m_commits->forget(this);
}

std::optional<QString> ReturnScore::file(const QByteArray& parameters, bool answered) {
    ScoreFiling::Record record;
    try {
        const QStringList fields =
            ControlMessage::split(m_service.codec().decode(parameters), QLatin1Char('|'), 0,
                                  m_service.context().settings.fieldCap,
                                  QString::fromLatin1(transfer::kScoreSendFromClient));
        record = m_service.scores().checkReturnedTest(m_ip, fields);
    } catch (const ProtocolFailure& failure) {
        // A refused record leaves the previous record and its answer untouched.
        return failure.reason;
    }
    m_last = parameters;
    m_answer.clear();
    // A record completed by its rest gets an empty answer, so the PC is not answered twice.
    if (answered)
        m_answer = m_service.host().returnFilesRequested() ? transfer::kScoreDataReceive
                                                           : transfer::kCloseSending;
    m_commits = &m_service.host().scoreCommits();
    m_onItsWay = true;
    m_commits->add(*this, std::move(record), m_answer);
    return std::nullopt;
}

std::optional<QByteArray> ReturnScore::completedBy(const QByteArray& rest) const {
    if (m_last.isEmpty() || m_onItsWay || m_since.hasExpired(m_service.context().settings.graceMs))
        return std::nullopt;
    return m_last + rest;
}

std::shared_ptr<SyncedReply> ReturnScore::replyOnSync(const QByteArray& reply) {
    return m_link.replyOnSync(reply);
}

void ReturnScore::discardReply() {
    m_link.discardReply();
}

void ReturnScore::scoreSettled(const std::optional<ProtocolFailure>& failure) {
    m_onItsWay = false;
    // A refusal forgets the record, so later bytes cannot complete it.
    if (failure) {
        m_last.clear();
        m_settled(failure->reason, QByteArray());
        return;
    }
    // The rest of its last field may have come while it waited: its time starts now.
    m_since.start();
    emit m_service.tablesChanged();
    // Copied: the exchange may file its next record from inside.
    const QByteArray answer = m_answer;
    m_settled(std::nullopt, answer);
}
