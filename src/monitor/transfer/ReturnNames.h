#pragma once

#include <QString>

// Rules for the names a student PC gives to returned files and their sub-folder: a name is one
// plain path component, so a file can never land outside its subject folder.
namespace transfer {

constexpr int kMaxNameBytes = 200;

// True when the name is safe to use as one path component; otherwise `why` says what is wrong.
bool isSafeReturnName(const QString& name, QString* why);

// The return folder of a subject: "CTest" (Chinese, also any unknown subject), "ETest",
// "NTest" or "JTest".
QString subjectFolderName(const QString& subject);

} // namespace transfer
