#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One parser of peer bytes under fuzzing: what it is called, inputs to start the mutation from,
// words worth inserting, and how it takes one input. `run` returns what went wrong beyond a crash
// (a broken promise, such as a file outside its folder); empty when nothing did.
struct FuzzDriver {
    QString name;
    QList<QByteArray> seeds;
    QList<QByteArray> dictionary;
    std::function<QString(const QByteArray& input)> run;
};
