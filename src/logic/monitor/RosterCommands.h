#pragma once

class AppContext;
class Dialogs;
class StudentListPresenter;

// The roster commands of the test view over the student PC table (`Survora`): the expected
// number of students (`Command1` with `Combo5`) and the list of absent seats (`Command3`).
class RosterCommands {
public:
    RosterCommands(const AppContext& context, Dialogs& dialogs, StudentListPresenter& lists);

    static constexpr const char* kBlankName = "空白";

    // Makes the table hold `expected` rows: missing seats are added as rows named "空白"; rows
    // beyond it are deleted (in seat-number order) after the teacher agrees. True when the
    // table changed.
    bool applyRosterSize(int expected);
    // Lists the seats 1..`expected` that no row of the table holds.
    void showAbsentSeats(int expected);

private:
    const AppContext& m_context;
    Dialogs& m_dialogs;
    StudentListPresenter& m_lists;
};
