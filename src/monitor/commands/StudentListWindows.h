#pragma once

#include "StudentListPresenter.h"

class AppContext;
class QWidget;

// Shows `frm_ListStu_Pc` over `parent` with AppContext::listLines; the window is modal to its
// parent and deletes itself when closed.
class StudentListWindows : public StudentListPresenter {
public:
    StudentListWindows(AppContext& context, QWidget* parent)
        : m_context(context), m_parent(parent) {}

    void showStudentList(const QString& caption) override;

private:
    AppContext& m_context;
    QWidget* m_parent;
};
