#pragma once

#include "core/StudentListPresenter.h"

class QWidget;

// Shows `frm_ListStu_Pc` over `parent`; the window is modal to its parent and deletes itself
// when closed.
class StudentListWindows : public StudentListPresenter {
public:
    explicit StudentListWindows(QWidget* parent) : m_parent(parent) {}

    void showStudentList(const QStringList& lines, const QString& caption) override;

private:
    QWidget* m_parent;
};
