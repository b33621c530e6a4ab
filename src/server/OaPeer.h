#pragma once

#include <QString>

// A connected office-test client as the console names it: its address and its client tag (what
// it sent after the first "," of "EnterMode", a comma list: field 0 the computer, field 2 the
// student). A tag with fewer fields names nobody.
struct OaPeer {
    QString ip;
    QString tag;

    QString computer() const;
    QString student() const;
};
