#pragma once

#include "logic/oa/PaperListModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Dialogs;

// The state and commands of the maintenance window (frm_OA_GRP_Detial): the papers in a grid,
// the fifteen detail boxes of the current paper, and correcting (paper number and scores only)
// or deleting it. The window only mirrors this state after each `changed()`.
class PaperMaintenance : public QObject {
    Q_OBJECT
public:
    // The detail boxes, counted from 0: paper number, kind, date, six questions, six scores.
    static constexpr int kBoxes = 15;
    static constexpr int kCaptionBox = 0;
    static constexpr int kKindBox = 1;
    static constexpr int kDateBox = 2;
    static constexpr int kFirstQuestionBox = 3;
    static constexpr int kFirstScoreBox = 9;
    static constexpr int kPositions = 6;

    explicit PaperMaintenance(Dialogs& dialogs, QObject* parent = nullptr);

    PaperListModel* model() { return &m_model; }

    // Unmarks every paper for dispatch, reads the papers and shows the first.
    void load();
    // -1 when there is no paper.
    int currentRow() const { return m_currentRow; }
    // Reads the papers again, keeping the current one, unless a paper is being edited: papers
    // composed meanwhile appear.
    void refreshPapers();
    // The paper chosen in the grid; ignored while editing.
    void select(int row);

    const QStringList& boxes() const { return m_boxes; }
    bool isEditing() const { return m_editing; }
    // The paper number, and the scores of the positions that hold a question, while editing.
    bool isBoxEditable(int box) const;
    // Button 1's caption: "修  改", or "取消修改" while editing.
    QString editCaption() const;
    bool canEdit() const { return m_currentRow >= 0; }
    bool canDelete() const { return m_currentRow >= 0 && !m_editing; }
    bool canSave() const { return m_editing; }

    // A box typed into while editing; score boxes keep only digits.
    void setBox(int box, const QString& text);
    static bool acceptsScoreKey(int key, const QString& text);

    // Button 1: starts editing, or cancels it and reads the papers again.
    void toggleEdit();
    // Button 3: true when the correction was stored.
    bool save();
    // Button 2: deletes the current paper after the question.
    void remove();

signals:
    void changed();

private:
    void reload(qint64 keepRowId, int fallbackRow);
    void fillBoxes();
    int questionCount() const;

    Dialogs& m_dialogs;
    PaperListModel m_model;
    int m_currentRow = -1;
    bool m_editing = false;
    QStringList m_boxes;
};
