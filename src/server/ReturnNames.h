#pragma once

#include <QString>

// Rules for the names a student PC gives to returned files and their sub-folder: a name is one
// plain path component, so a file can never land outside its subject folder.
namespace transfer {

constexpr int kMaxNameBytes = 200;

// True when the name is safe to use as one path component; otherwise `why` says what is wrong.
bool isSafeReturnName(const QString& name, QString* why);

// Where the files named with `subFolder` (already checked safe) land under `subjectFolder`.
// The collection setup prepares one folder per session and inside it one per seat, named
// session + two-digit seat ("01/0105"): a seat name whose session folder exists goes into it.
// Any other name, and an empty one, is taken as it stands under the subject folder.
QString returnFolder(const QString& subjectFolder, const QString& subFolder);

} // namespace transfer
