#pragma once

#include "core/DispatchKind.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The rules of the selection window: which files of the chosen folder are offered, ticking, and
// moving ticked files into the dispatch list and back.
class DispatchPicker {
public:
    explicit DispatchPicker(DispatchKind kind);

    // Where folder browsing starts: the LIB folder of the drive folder for test papers when it
    // exists, else the drive folder itself.
    static QString startFolder(const DispatchKind& kind, const QString& driveDir);

    const DispatchKind& kind() const { return m_kind; }

    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    // Re-reads the folder (files may have come or gone).
    void refresh();

    // The folder's files matching the kind's pattern (letter case ignored) and not yet in the
    // dispatch list, sorted by name.
    QStringList files() const { return m_files; }
    bool isTicked(const QString& name) const { return m_ticked.contains(name); }
    void setTicked(const QString& name, bool ticked);

    // The dispatch list: full paths in the order they were added.
    QStringList chosen() const { return m_chosen; }
    bool isChosenTicked(const QString& path) const { return m_chosenTicked.contains(path); }
    void setChosenTicked(const QString& path, bool ticked);

    // A file whose name is already in the dispatch list (from another folder) is not added
    // again: the student PC would keep only one of them.
    void addTicked();
    void addAll();
    void removeTicked();
    void removeAll();

private:
    void add(const QStringList& names);
    bool nameChosen(const QString& name) const;

    DispatchKind m_kind;
    QString m_folder;
    QStringList m_files;
    QSet<QString> m_ticked;
    QStringList m_chosen;
    QSet<QString> m_chosenTicked;
};
