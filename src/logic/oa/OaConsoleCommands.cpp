/*
 * Carries out the OA dispatch console's commands against OaDispatchServer, using Dialogs to ask
 * the user and report. Its only state of its own is m_checkAllNext, which decides whether the
 * check-all command marks or unmarks every PC and which caption the button shows. Messages that
 * cannot reach a PC are logged by the server as red lines in the errors pane.
 */
#include "logic/oa/OaConsoleCommands.h"

#include "core/Dialogs.h"
#include "server/OaDispatchServer.h"
#include "wire/OaWords.h"

OaConsoleCommands::OaConsoleCommands(OaDispatchServer& server, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_server(server), m_dialogs(dialogs) {}

bool OaConsoleCommands::startListening() {
    // listen returns a message only on failure; it is shown as a critical dialog, and the result
    // says whether listening began.
    const std::optional<QString> failure = m_server.listen();
    if (failure)
        m_dialogs.critical(*failure);
    return !failure;
}

QString OaConsoleCommands::checkCaption() const {
    return m_checkAllNext ? checkAllCaption() : uncheckAllCaption();
}

void OaConsoleCommands::toggleCheckAll() {
    // Applies the current direction, then flips it, so presses alternate; the signal carries the
    // caption for the next press.
    m_server.pcs().setAllChecked(m_checkAllNext);
    m_checkAllNext = !m_checkAllNext;
    emit checkCaptionChanged(checkCaption());
}

void OaConsoleCommands::privateMessage(const QString& ip) {
    const std::optional<QString> text = m_dialogs.inputText(
        QStringLiteral("請輸入PM訊息"), QStringLiteral("對") + ip + QStringLiteral(" 的私人訊息"));
    // A cancelled or empty input sends nothing.
    if (!text || text->isEmpty())
        return;
    // The typed text follows the private-message word directly, with nothing between them.
    if (!m_server.sendTo(ip, oawords::privateMessage() + *text))
        logGone(ip, QStringLiteral("私人訊息"));
}

void OaConsoleCommands::queryComputerName(const QString& ip) {
    if (!m_server.sendTo(ip, oawords::reportComputerName()))
        logGone(ip, QStringLiteral("電腦名稱查詢"));
}

void OaConsoleCommands::disconnectPc(const QString& ip) {
    m_server.disconnectPc(ip);
}

void OaConsoleCommands::disconnectAll() {
    // A count of zero means no PC was connected, so the user is told rather than seeing nothing
    // happen.
    if (m_server.dropAll() == 0)
        m_dialogs.information(QStringLiteral("目前沒有連線中的學生電腦"));
}

QStringList OaConsoleCommands::socketStates() const {
    // Each line reads "Winsock(index)=state as a number"; the listener is listed first as index 0,
    // followed by each element with its own index.
    const auto line = [](int index, ElementState state) {
        return QStringLiteral("Winsock(%1)=%2").arg(index).arg(static_cast<int>(state));
    };
    QStringList lines{line(0, m_server.listenerState())};
    for (const OaDispatchServer::Element& element : m_server.elements())
        lines << line(element.index, element.state);
    return lines;
}

bool OaConsoleCommands::confirmExit() {
    return m_dialogs.question(exitQuestion(), Dialogs::defaultTitle());
}

// Indented and in red in the errors pane, naming what failed to arrive and the IP it was meant
// for.
void OaConsoleCommands::logGone(const QString& ip, const QString& what) {
    m_server.log(
        {OaPane::Errors, OaColour::Red,
         QStringLiteral("   %1無法送到 IP位址：%2 的電腦，該電腦已不在連線中").arg(what, ip)});
}
