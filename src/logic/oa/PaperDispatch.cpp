/*
 * Sends the one paper marked for dispatch to each checked PC through the server, records each PC
 * as sent or gone, and unmarks papers when done. No PC, no paper or more than one paper gives a
 * warning and nullopt; a run that reaches the loop returns a Result even when every PC failed.
 */
#include "logic/oa/PaperDispatch.h"

#include "core/Dialogs.h"
#include "server/OaDispatchServer.h"
#include "store/SqlError.h"
#include "wire/OaWords.h"

PaperDispatch::PaperDispatch(OaDispatchServer& server, Dialogs& dialogs)
    : m_server(server), m_dialogs(dialogs) {}

QString PaperDispatch::message(const ComposedPapers::Paper& paper) {
    return oawords::testData() + QStringList{paper.caption, paper.fileNum, paper.fileNo,
                                             paper.score,   paper.kind,    paper.addDate}
                                     .join(QLatin1Char('|'));
}

std::optional<PaperDispatch::Result> PaperDispatch::run() {
    const QStringList checked = m_server.pcs().checkedAddresses();
    if (checked.isEmpty()) {
        m_dialogs.warning(noPcMessage());
        return std::nullopt;
    }
    QList<ComposedPapers::Paper> papers;
    try {
        papers = ComposedPapers::selected();
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("組題資料無法讀取：%1").arg(error.text()));
        return std::nullopt;
    }
    if (papers.isEmpty()) {
        m_dialogs.warning(noPaperMessage());
        return std::nullopt;
    }
    if (papers.size() > 1) {
        m_dialogs.warning(twoPapersMessage());
        return std::nullopt;
    }
    const ComposedPapers::Paper& paper = papers.constFirst();
    const QString text = message(paper);
    // Read once, so every sent-log line of this run uses the same setting.
    const bool withStudent = m_server.linkCondition();
    Result result{paper.caption};
    for (const QString& ip : checked) {
        const std::optional<OaPeer> peer = m_server.peer(ip);
        // A PC counts as gone when the server no longer knows it or the send fails; it is then not
        // marked sent.
        if (!peer || !m_server.sendTo(ip, text)) {
            ++result.gone;
            m_server.log({OaPane::Errors, OaColour::Red,
                          QStringLiteral("   試卷編號：%1 無法派送到 IP位址：%2 的電腦，"
                                         "該電腦已不在連線中")
                              .arg(paper.caption, ip)});
            continue;
        }
        ++result.sent;
        m_server.pcs().markSent(ip, paper.caption);
        m_server.log({OaPane::Sent, OaColour::Blue,
                      OaLogLines::dispatched(*peer, withStudent, paper.caption)});
    }
    // The marks are cleared after the loop even when no PC received the paper; a failure here is
    // reported but the result is still returned.
    try {
        ComposedPapers::clearSelection();
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("試卷的派送標記無法清除：%1").arg(error.text()));
    }
    return result;
}
