/*
 * Holds the two fixed descriptions, one for classes and one for sessions. Each is built once, as a
 * function-local static on the first call, and is returned by reference, which is why the editor
 * and the model can keep references to it. The braced initializers are positional and must follow
 * RecordTable's field order: window name, caption, table, key column, labels, key length,
 * digits-only, MaxClass, delete rule, grid columns, then the messages.
 */
#include "logic/classes/RecordTable.h"

const RecordTable& RecordTable::classes() {
    // Classes: the key takes up to 10 characters of any kind, has MaxClass, and is deleted by name
    // and teacher; the sixth grid column matches the model's column 5.
    static const RecordTable table{
        QStringLiteral("frm_CreateClass"),
        QStringLiteral("新班級資料建立"),
        QStringLiteral("RemotClassTable"),
        QStringLiteral("ClassName"),
        QStringLiteral("系級簡稱："),
        QStringLiteral("班導師："),
        10,
        false,
        true,
        true,
        {{QString(), 0},
         {QStringLiteral("系級簡稱"), 1500},
         {QStringLiteral("是否顯示"), 1100},
         {QStringLiteral("授課教師"), 1500},
         {QStringLiteral("建立日期"), 1500},
         {QStringLiteral("最大梯次數"), 1500}},
        QStringLiteral("該班級並非您所建立，無法進行修改"),
        QStringLiteral("該班級並非您所建立，無法進行刪除"),
        QStringLiteral("無班級資料可供刪除"),
        QStringLiteral("』此班級"),
        QStringLiteral("班級資料已全部刪除完畢"),
        QStringLiteral("「系級簡稱」命名重覆，該班級已存在"),
        QStringLiteral("』班級資料儲存成功"),
        QStringLiteral("目前還沒有任何班級：請按「新增」，填入系級簡稱與班導師後按「儲存」。"),
    };
    return table;
}

const RecordTable& RecordTable::sessions() {
    // Sessions: the key is two digits, with no MaxClass, and a session is deleted by its row;
    // there are five grid columns, so the model's column 5 is never shown.
    static const RecordTable table{
        QStringLiteral("frm_CreateTestNum"),
        QStringLiteral("新場次資料建立"),
        QStringLiteral("RemotTestNumTable"),
        QStringLiteral("TestNum"),
        QStringLiteral("場次："),
        QStringLiteral("建立人："),
        2,
        true,
        false,
        false,
        {{QString(), 0},
         {QStringLiteral("場次"), 1500},
         {QStringLiteral("是否顯示"), 1100},
         {QStringLiteral("建立人"), 1500},
         {QStringLiteral("建立日期"), 1500}},
        QStringLiteral("該場次並非您所建立，無法進行修改"),
        QStringLiteral("該場次並非您所建立，無法進行刪除"),
        QStringLiteral("無場次資料可供刪除"),
        QStringLiteral("』此場次"),
        QStringLiteral("場次資料已全部刪除完畢"),
        QStringLiteral("「系級簡稱」命名重覆，該場次已存在"),
        QStringLiteral("』場次資料儲存成功"),
        QStringLiteral("目前還沒有任何場次：請按「新增」，填入兩位數的場次與建立人後按「儲存」。"),
    };
    return table;
}
