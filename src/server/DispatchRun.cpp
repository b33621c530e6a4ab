/*
 * Sends one set of files to many student PCs, one FileSender per PC and at most `parallel` at a
 * time. start launches the first batch; each sender's finished signal records that PC's outcome,
 * frees its slot and launches the next waiting PC. finished is emitted once, when no sender runs
 * and none waits; cancel marks unstarted PCs cancelled and cancels those in flight.
 */
#include "server/DispatchRun.h"

#include "store/Settings.h"

#include <algorithm>

DispatchRun::Options DispatchRun::Options::fromSettings(const Settings& settings) {
    Options options;
    options.port = settings.studentPort;
    // A setting of 0 or less still sends to one PC at a time.
    options.parallel = std::max(1, settings.dispatchParallel);
    return options;
}

DispatchRun::DispatchRun(const QStringList& addresses, const QList<DispatchFile>& files,
                         Options options, QObject* parent)
    : QObject(parent), m_files(files), m_options(options) {
    // Options passed directly are clamped too, so launchMore can always start at least one sender.
    m_options.parallel = std::max(1, m_options.parallel);
    for (const QString& address : addresses)
        m_pcs.append(Pc{address, Status::Waiting, 0, QString(), -1});
    // Indexed like m_pcs: a slot holds the sender while that PC is in flight, nullptr otherwise.
    m_senders.resize(m_pcs.size(), nullptr);
}

void DispatchRun::start() {
    if (m_started)
        return;
    m_started = true;
    launchMore();
    // With no addresses nothing launches, so the run finishes right here.
    finishIfDone();
}

void DispatchRun::cancel() {
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    for (int i = m_next; i < pcCount(); ++i) {
        m_pcs[i].status = Status::Cancelled;
        m_pcs[i].reason = QStringLiteral("派送已中止");
    }
    // Moving m_next past the end keeps launchMore from starting, and finishIfDone from waiting on,
    // the PCs just cancelled.
    m_next = pcCount();
    // A cancelled sender reports at once and leaves its slot; walk a copy.
    const QList<FileSender*> inFlight = m_senders;
    for (FileSender* sender : inFlight) {
        if (sender)
            sender->cancel();
    }
    finishIfDone();
}

QStringList DispatchRun::addressesWith(Status status) const {
    QStringList addresses;
    for (const Pc& pc : m_pcs) {
        if (pc.status == status)
            addresses << pc.address;
    }
    return addresses;
}

int DispatchRun::finishedCount() const {
    return static_cast<int>(std::count_if(m_pcs.begin(), m_pcs.end(), [](const Pc& pc) {
        return pc.status != Status::Waiting && pc.status != Status::Sending;
    }));
}

void DispatchRun::launchMore() {
    while (!m_cancelled && m_running < m_options.parallel && m_next < pcCount()) {
        const int index = m_next++;
        auto* sender =
            new FileSender(m_pcs[index].address, m_files,
                           FileSender::Options{m_options.port, m_options.replyTimeoutMs}, this);
        m_senders[index] = sender;
        m_pcs[index].status = Status::Sending;
        ++m_running;
        connect(sender, &FileSender::fileSent, this, [this, index](int done, int) {
            m_pcs[index].filesDone = done;
            emit pcProgress(index);
        });
        connect(sender, &FileSender::finished, this,
                [this, index, sender] { onSenderFinished(index, sender); });
        emit pcStarted(index);
        sender->start();
    }
}

void DispatchRun::onSenderFinished(int index, FileSender* sender) {
    Pc& pc = m_pcs[index];
    pc.filesDone = sender->filesDone();
    pc.reason = sender->failureReason();
    pc.socketError = sender->socketError();
    switch (sender->outcome()) {
    case FileSender::Outcome::Sent:
        pc.status = Status::Sent;
        break;
    case FileSender::Outcome::Cancelled:
        pc.status = Status::Cancelled;
        break;
    default:
        pc.status = Status::Failed;
        break;
    }
    m_senders[index] = nullptr;
    // Deleted later because this call comes from the sender's own finished signal.
    sender->deleteLater();
    --m_running;
    emit pcFinished(index);
    launchMore();
    finishIfDone();
}

void DispatchRun::finishIfDone() {
    // m_finished keeps finished from being emitted twice when cancel and the last sender both
    // reach here.
    if (m_finished || !m_started || m_running > 0 || m_next < pcCount())
        return;
    m_finished = true;
    emit finished();
}
