/*
 * Queries RemotClassTable once for the visible class names in rowid order, joins them with commas
 * and keeps the text in m_text. Later calls return that text without a query, whatever user they
 * pass. The administrator gets every visible class; anyone else gets only rows whose Teacher
 * equals their name.
 */
#include "records/ClassListCache.h"

#include "core/AppContext.h"
#include "store/Sql.h"

#include <QStringList>

QString ClassListCache::text(const QString& user) {
    // An empty list is looked up again at the next login: classes may have been added since.
    if (!m_text.isEmpty())
        return m_text;
    const QString offered = QStringLiteral("是");
    const QVariantList names =
        user == AppContext::administrator()
            ? Sql::column(QStringLiteral("SELECT ClassName FROM RemotClassTable WHERE "
                                         "IsVisable = ? ORDER BY rowid"),
                          {offered})
            : Sql::column(QStringLiteral("SELECT ClassName FROM RemotClassTable WHERE "
                                         "IsVisable = ? AND Teacher = ? ORDER BY rowid"),
                          {offered, user});
    QStringList list;
    for (const QVariant& name : names)
        list << name.toString();
    m_text = list.join(QLatin1Char(','));
    return m_text;
}
