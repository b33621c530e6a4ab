#include "RelaxedSync.h"

#include "Sql.h"

RelaxedSync::RelaxedSync() {
    Sql::exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

RelaxedSync::~RelaxedSync() {
    try {
        Sql::exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const SqlError&) {
        // A destructor must not throw; a pragma on an open connection does not fail anyway.
    }
}
