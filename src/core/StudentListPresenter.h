#pragma once

#include <QString>
#include <QStringList>

// Shows a list of students to the teacher (the student list window `frm_ListStu_Pc`): the lines
// under the given caption. The logic's second way to the teacher, beside Dialogs.
class StudentListPresenter {
public:
    virtual ~StudentListPresenter() = default;

    virtual void showStudentList(const QStringList& lines, const QString& caption) = 0;
};
