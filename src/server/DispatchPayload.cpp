/*
 * Prepares the files a teacher picks for sending to student PCs. expand adds each .LIB paper's
 * companion .INI, found by a case-insensitive scan of the paper's folder, and drops repeats; load
 * then reads every path whole and pairs its name with the wire-encoded name, stopping at the first
 * unreadable file.
 */
#include "server/DispatchPayload.h"

#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
// The companion settings file of a test paper, found without regard to letter case as the
// classroom's file system does.
QString companionIni(const QString& libPath) {
    const QFileInfo lib(libPath);
    // completeBaseName keeps all but the last suffix, so "unit.1.LIB" looks for "unit.1.INI".
    const QString wanted = lib.completeBaseName() + QStringLiteral(".INI");
    const QStringList entries = lib.dir().entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return lib.dir().filePath(entry);
    }
    return QString();
}
} // namespace

QStringList DispatchPayload::expand(const QStringList& chosenPaths) {
    QStringList ordered;
    QSet<QString> seen;
    const auto add = [&](const QString& path) {
        // Keys are absolute paths lower-cased, so "a.lib" and "./A.LIB" in the same folder count
        // as one; the first spelling seen is the one kept.
        const QString key = QFileInfo(path).absoluteFilePath().toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        ordered << path;
    };
    for (const QString& path : chosenPaths) {
        add(path);
        if (path.endsWith(QStringLiteral(".LIB"), Qt::CaseInsensitive)) {
            const QString ini = companionIni(path);
            if (!ini.isEmpty())
                add(ini);
        }
    }
    return ordered;
}

OrFailure<QList<DispatchFile>> DispatchPayload::load(const QStringList& paths,
                                                     const TextCodec& codec) {
    QList<DispatchFile> files;
    for (const QString& path : paths) {
        QFile file(path);
        // One unreadable file fails the whole load, so no partial list is returned.
        if (!file.open(QIODevice::ReadOnly))
            return OrFailure<QList<DispatchFile>>::failed(QStringLiteral("無法讀取檔案：") +
                                                          QDir::toNativeSeparators(path));
        DispatchFile entry;
        entry.path = path;
        entry.name = QFileInfo(path).fileName();
        entry.wireName = codec.encode(entry.name);
        entry.bytes = file.readAll();
        files << entry;
    }
    return files;
}
