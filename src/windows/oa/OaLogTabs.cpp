/*
 * Builds the console's tab set: five LogPanes indexed by OaPane, then list tabs for student
 * messages, socket states and computer names. showLine stamps and colours server lines into the
 * matching pane. showNotice adds a message with an icon and raises an unread count in the tab
 * caption, and switching to that tab clears the count.
 */
#include "windows/oa/OaLogTabs.h"

#include "windows/oa/LogPane.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>

namespace {
const QString kMessagesCaption = QStringLiteral("學生訊息");

QColor colourOf(OaColour colour) {
    // Black, and any value not listed, come out black.
    switch (colour) {
    case OaColour::Red:
        return QColor(255, 0, 0);
    case OaColour::Green:
        return QColor(0, 128, 0);
    case OaColour::Blue:
        return QColor(0, 0, 255);
    case OaColour::Black:
        break;
    }
    return QColor(0, 0, 0);
}

// The icon of a student's message: the icon part of the message-box style number it sent.
QIcon noticeIcon(int style) {
    QStyle* look = QApplication::style();
    // Only the icon bits count. For example, 52 masks to 48 and gives the warning icon, while 0 or
    // 64 give the information icon.
    switch (style & 0x70) {
    case 16:
        return look->standardIcon(QStyle::SP_MessageBoxCritical);
    case 32:
        return look->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 48:
        return look->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return look->standardIcon(QStyle::SP_MessageBoxInformation);
    }
}

// Adds `item` at the end, dropping the oldest entries past the list's cap.
void appendCapped(QListWidget* list, QListWidgetItem* item) {
    // A loop rather than a single removal: a list already at the cap drops just enough, so with
    // 1000 entries the oldest goes and the list stays at 1000.
    while (list->count() >= OaLogTabs::kMostEntries)
        delete list->takeItem(0);
    list->addItem(item);
}

QListWidget* listTab(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* list = new QListWidget(tabs);
    list->setObjectName(QString::fromLatin1(name));
    list->setUniformItemSizes(true);
    tabs->addTab(list, caption);
    return list;
}
} // namespace

OaLogTabs::OaLogTabs(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("SSTab1"));
    const struct {
        OaPane pane;
        const char* name;
        const char* caption;
    } panes[] = {
        {OaPane::Online, "rtb_OnLine", "連線記錄"},
        {OaPane::Offline, "rtb_offline", "離線記錄"},
        {OaPane::Sent, "rtb_ScoreSendedLog", "試卷派送記錄"},
        {OaPane::Errors, "rtb_ErrLog", "錯誤記錄"},
        {OaPane::Log, "rtb_Log", "系統記錄"},
    };
    for (const auto& entry : panes) {
        auto* pane = new LogPane(QString::fromLatin1(entry.name), this);
        // Stored by OaPane value rather than tab order, so pane() finds each pane whatever order
        // the tabs are in.
        m_panes[static_cast<size_t>(entry.pane)] = pane;
        addTab(pane, QString::fromUtf8(entry.caption));
    }
    m_messages = listTab(this, "lstMessages", kMessagesCaption);
    m_socketStates = listTab(this, "List2", QStringLiteral("Winsock 狀態"));
    m_computerNames = listTab(this, "List3", QStringLiteral("電腦名稱"));
    // Opening the messages tab counts everything as read and restores the plain caption.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (widget(index) != m_messages)
            return;
        m_unreadMessages = 0;
        setTabText(index, kMessagesCaption);
    });
}

void OaLogTabs::showLine(const OaLine& line, const QDateTime& at) {
    // The timestamp is joined to the text with nothing between them.
    pane(line.pane)->appendLine(at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + line.text,
                                colourOf(line.colour));
}

void OaLogTabs::showNotice(const OaPeer& from, const QString& text, int style) {
    const QString student = from.student();
    // With a student name the sender reads name（ip）, otherwise it is the address alone.
    const QString sender =
        student.isEmpty() ? from.ip : QStringLiteral("%1（%2）").arg(student, from.ip);
    appendCapped(m_messages, new QListWidgetItem(noticeIcon(style),
                                                 QStringLiteral("%1  %2：%3")
                                                     .arg(QDateTime::currentDateTime().toString(
                                                              QStringLiteral("HH:mm:ss")),
                                                          sender, text)));
    m_messages->scrollToBottom();
    // No unread count builds up while the teacher is looking at the messages tab.
    if (currentWidget() == m_messages)
        return;
    ++m_unreadMessages;
    setTabText(indexOf(m_messages),
               QStringLiteral("%1（%2 則未讀）").arg(kMessagesCaption).arg(m_unreadMessages));
}

void OaLogTabs::addComputerName(const QString& entry) {
    appendCapped(m_computerNames, new QListWidgetItem(entry));
}

void OaLogTabs::showSocketStates(const QStringList& lines) {
    // Each call replaces the whole list instead of appending, so the list is not capped.
    m_socketStates->clear();
    m_socketStates->addItems(lines);
    setCurrentWidget(m_socketStates);
}
