/*
 * Builds the comma-joined list of offered class names for a user through PreparedStatements and
 * caches that text. Later calls return the cached text until invalidate() clears it.
 */
#include "ClassListCache.h"

#include "PreparedStatements.h"
#include "shell/AppContext.h"

#include <QStringList>

ClassListCache::ClassListCache(PreparedStatements& statements) : m_statements(statements) {}

QString ClassListCache::text(const QString& user) {
    // An empty list is looked up again at the next login: classes may have been added since.
    if (!m_text.isEmpty())
        return m_text;
    const QString offered = QStringLiteral("是");
    // The administrator gets every offered row; any other user gets only rows whose Teacher equals
    // the user name. Both queries read in rowid order.
    const QVariantList names =
        user == AppContext::administrator()
            ? m_statements.column(QStringLiteral("SELECT ClassName FROM RemotClassTable WHERE "
                                                 "IsVisable = ? ORDER BY rowid"),
                                  {offered})
            : m_statements.column(QStringLiteral("SELECT ClassName FROM RemotClassTable WHERE "
                                                 "IsVisable = ? AND Teacher = ? ORDER BY rowid"),
                                  {offered, user});
    QStringList list;
    for (const QVariant& name : names)
        list << name.toString();
    // Example: rows "A" and "B" give "A,B". No rows give an empty text, which the check above
    // treats as not cached.
    m_text = list.join(QLatin1Char(','));
    return m_text;
}
