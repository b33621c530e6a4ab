#pragma once

#include "ServerFixture.h"

#include <QString>
#include <QStringList>

// A control server over a fresh database and what a student PC sends to hand a score in.
namespace scorefiling {
// "[ServerReciviedScore] 已收到成績": the acknowledgement of a stored score.
QString received();
// The fields of a typing test record as the student program sends them.
QStringList typingTest(const QString& name = QStringLiteral("陳小明"),
                       const QString& score = QStringLiteral("85"),
                       const QString& subtract = QStringLiteral("2"));
QString scoreMessage(const QStringList& fields);
} // namespace scorefiling

class ScoreFilingTest : public ServerFixture {
protected:
    // A PC from 127.0.0.2 that has registered a logged-in student.
    TestClient& loggedInPc();
    // Hands `fields` in and waits for `reply`, with nothing before it.
    bool fileScore(TestClient& pc, const QStringList& fields,
                   const QString& reply = scorefiling::received());
    // Hands `fields` in from an address of its own (the error log takes a handful a minute from
    // one) and expects the failure path: closed without an answer, the `records`th failure
    // record written.
    void expectRefused(const QStringList& fields, int records);
};
