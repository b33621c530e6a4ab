#pragma once

#include "store/SqlError.h"

#include <QString>

// What the console tells the teacher while the database cannot store what the student PCs send
// (a full disk, another program holding the database, a failing disk): scores wait unanswered
// and are stored as soon as the database can take them again.
namespace StorageStatus {
// The status bar's words; empty when the database stores as usual.
QString statusText(SqlError::Storage storage);
// The one message of an episode; `detail`: the database's own words.
QString message(SqlError::Storage storage, const QString& detail);
} // namespace StorageStatus
