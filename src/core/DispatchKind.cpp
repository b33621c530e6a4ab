/*
 * Holds the fixed table of dispatch kinds and finds one by the menu caption the teacher chose. The
 * table is built once, on first use, and each lookup walks it in order.
 */
#include "core/DispatchKind.h"

const QList<DispatchKind>& DispatchKind::all() {
    static const QList<DispatchKind> kinds = {
        {QStringLiteral("派送測驗試卷"), QStringLiteral("LIB"), QStringLiteral("*.LIB"),
         QStringLiteral("測驗試卷")},
        {QStringLiteral("派送自建題庫"), QStringLiteral("CUS"), QStringLiteral("*.CUS"),
         QStringLiteral("自建題庫")},
        {QStringLiteral("派送成績總表"), QStringLiteral("RPT"), QStringLiteral("*.RPT"),
         QStringLiteral("成績總表")},
        {QStringLiteral("派送一般檔案"), QString(), QStringLiteral("*.*"),
         QStringLiteral("一般檔案")},
    };
    return kinds;
}

// Captions match exactly, so letter case and spaces count; a caption that matches no entry gives
// nullopt.
std::optional<DispatchKind> DispatchKind::forMenuCaption(const QString& caption) {
    for (const DispatchKind& kind : all()) {
        if (kind.menuCaption == caption)
            return kind;
    }
    return std::nullopt;
}
