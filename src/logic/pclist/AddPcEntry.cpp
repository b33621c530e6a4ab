/*
 * Checks the add-PC dialog's two fields in this order: both empty, one empty, address shape,
 * already listed. It stores the PC through StudentPcTable only when all checks pass. Each refusal
 * shows a dialog and returns Stay, so the typed text remains.
 */
#include "logic/pclist/AddPcEntry.h"

#include "core/Dialogs.h"
#include "logic/pclist/StudentIpList.h"
#include "store/SqlError.h"

AddPcEntry::AddPcEntry(Dialogs& dialogs) : m_dialogs(dialogs) {}

AddPcEntry::Step AddPcEntry::confirm(const QString& name, const QString& ip) {
    const QString hostName = name.trimmed();
    const QString address = ip.trimmed();
    // When both fields are empty the user is asked whether to leave; answering no keeps the dialog
    // open.
    if (hostName.isEmpty() && address.isEmpty())
        return m_dialogs.question(QStringLiteral("您尚未輸入任何資料，確定離開"),
                                  QStringLiteral("放棄新增"))
                   ? Step::Close
                   : Step::Stay;
    // What the teacher typed is kept in the dialog until it can be stored.
    if (hostName.isEmpty() || address.isEmpty()) {
        m_dialogs.warning(hostName.isEmpty() ? QStringLiteral("請輸入電腦名稱")
                                             : QStringLiteral("請輸入電腦IP位址"));
        return Step::Stay;
    }
    if (StudentIpList::check(address) != StudentIpList::Fault::None) {
        m_dialogs.warning(QStringLiteral("電腦IP位址「%1」格式不正確，請輸入如 192.168.1.21 的位址")
                              .arg(address));
        return Step::Stay;
    }
    // Both the lookup and the insert can throw SqlError. Either error is reported and the dialog
    // stays open.
    try {
        if (m_pcs.contains(address)) {
            m_dialogs.warning(QStringLiteral("電腦IP位址 %1 已在學生電腦清單中").arg(address));
            return Step::Stay;
        }
        m_pcs.addByHand(hostName, address);
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("學生電腦無法新增：%1").arg(error.text()));
        return Step::Stay;
    }
    // This is cleared only here, after the row has been stored.
    m_abandoned = false;
    return Step::Close;
}
