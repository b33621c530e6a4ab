#pragma once

#include <QString>

// Shows the student list window (`frm_ListStu_Pc`) over the lines the caller put in
// AppContext::listLines, under the given caption.
class StudentListPresenter {
public:
    virtual ~StudentListPresenter() = default;

    virtual void showStudentList(const QString& caption) = 0;
};
