/*
 * Offers the files of one folder and keeps a dispatch list built from them. The offered files
 * (`m_files`) are bare names sorted by name, and ticks on them are kept by name. The dispatch list
 * (`m_chosen`) holds full paths, and ticks on it are kept by path. Every change to the folder or
 * the dispatch list ends in refresh(), which drops chosen paths from the offered names and prunes
 * ticks on names no longer offered.
 */
#include "logic/monitor/DispatchPicker.h"

#include <QDir>
#include <QFileInfo>

DispatchPicker::DispatchPicker(DispatchKind kind) : m_kind(std::move(kind)) {}

// Only test-paper kinds look for a `LIB` subfolder, matched in any letter case; the first match in
// the directory listing wins.
QString DispatchPicker::startFolder(const DispatchKind& kind, const QString& driveDir) {
    if (kind.isTestPaper()) {
        const QDir drive(driveDir);
        for (const QString& entry : drive.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.compare(QStringLiteral("LIB"), Qt::CaseInsensitive) == 0)
                return drive.filePath(entry);
        }
    }
    return driveDir;
}

void DispatchPicker::setFolder(const QString& folder) {
    m_folder = folder;
    m_ticked.clear();
    refresh();
}

void DispatchPicker::refresh() {
    QDir dir(m_folder);
    // "*.*" means every file, with or without an extension.
    const QString filter =
        m_kind.pattern == QLatin1String("*.*") ? QStringLiteral("*") : m_kind.pattern;
    dir.setNameFilters({filter});
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    m_files.clear();
    for (const QString& name : dir.entryList()) {
        // The check is by full path, so a same-named file from another folder is still offered
        // here; add() then refuses it through nameChosen().
        if (!m_chosen.contains(dir.filePath(name)))
            m_files << name;
    }
    QSet<QString> stillThere;
    // Ticks on files that vanished or were just added are dropped, so later actions never act on a
    // name that is not listed.
    for (const QString& name : std::as_const(m_ticked)) {
        if (m_files.contains(name))
            stillThere.insert(name);
    }
    m_ticked = stillThere;
}

// Ticking a name that is not offered does nothing, so `m_ticked` only ever holds offered names.
void DispatchPicker::setTicked(const QString& name, bool ticked) {
    if (ticked && m_files.contains(name))
        m_ticked.insert(name);
    else
        m_ticked.remove(name);
}

void DispatchPicker::setChosenTicked(const QString& path, bool ticked) {
    if (ticked && m_chosen.contains(path))
        m_chosenTicked.insert(path);
    else
        m_chosenTicked.remove(path);
}

// Compares bare file names in any letter case, whatever the folder; for example, a chosen
// `D:/A/x.doc` blocks `X.DOC` from any other folder.
bool DispatchPicker::nameChosen(const QString& name) const {
    for (const QString& path : m_chosen) {
        if (QFileInfo(path).fileName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Names are taken relative to the current folder. `m_chosen` grows inside the loop, so a name
// repeated in `names` is also added only once.
void DispatchPicker::add(const QStringList& names) {
    const QDir dir(m_folder);
    for (const QString& name : names) {
        if (!nameChosen(name))
            m_chosen << dir.filePath(name);
    }
    m_ticked.clear();
    refresh();
}

// Walks `m_files` rather than the tick set, so the ticked files are added in sorted name order.
void DispatchPicker::addTicked() {
    QStringList names;
    for (const QString& name : std::as_const(m_files)) {
        if (m_ticked.contains(name))
            names << name;
    }
    add(names);
}

void DispatchPicker::addAll() {
    add(m_files);
}

// The remaining paths keep their original order.
void DispatchPicker::removeTicked() {
    QStringList kept;
    for (const QString& path : std::as_const(m_chosen)) {
        if (!m_chosenTicked.contains(path))
            kept << path;
    }
    m_chosen = kept;
    m_chosenTicked.clear();
    refresh();
}

void DispatchPicker::removeAll() {
    m_chosen.clear();
    m_chosenTicked.clear();
    refresh();
}
