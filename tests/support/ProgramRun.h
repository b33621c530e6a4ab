#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built program run as a separate process, the way a teacher, a school's script or CI runs it.
namespace programrun {
struct Finished {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment without a data folder variable; `display`: the offscreen platform, else no
// display at all.
QProcessEnvironment environment(bool display);

// Runs `program` with `arguments` and waits for it (a minute, then it is killed).
Finished run(const QString& program, const QStringList& arguments, bool display = false);

// The port the program says its setting `key` ("ports/control") listens on, in what it wrote on
// standard error ("score-monitor 監聽中：ports/control 連接埠 40123"); the last one named, 0 when
// none is. Tests give the program port 0 and read the port the system chose from here.
quint16 listenedPort(const QString& output, const QString& key);
} // namespace programrun
