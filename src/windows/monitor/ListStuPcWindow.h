#pragma once

#include <QDialog>

class QListWidget;

// The student list window `frm_ListStu_Pc`: the caller's lines (absent seats or connected PCs),
// then the separator and the count. "確定" closes it.
class ListStuPcWindow : public QDialog {
    Q_OBJECT
public:
    ListStuPcWindow(const QStringList& lines, const QString& caption, QWidget* parent = nullptr);

    // Every line the list box shows, in order.
    QStringList shownLines() const;

private:
    QListWidget* m_list;
};
