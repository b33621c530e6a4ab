/*
 * Runs the built program as a separate process over a temporary data directory and checks the
 * catalogue subcommand and the --open path by exit code and by what the program prints. The run
 * helper wraps programrun::run and flags any run that did not finish or that crashed; the fixture
 * puts --data-dir and "catalogue" in front of each action's arguments. A database must exist, made
 * with --init-db, before an import can succeed, and the import and export steps rely on one
 * another in the order of their table.
 */
#include "ProgramRun.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// `score-monitor catalogue import|export`, run as a teacher or a script runs it.
namespace {
using programrun::environment;
using programrun::Finished;

Finished run(const QStringList& arguments) {
    const Finished result = programrun::run(QStringLiteral(SCORE_MONITOR_BIN), arguments);
    // EXPECT rather than ASSERT, so the result is still returned and the caller's own checks on it
    // run.
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.crashed);
    return result;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a later contains() check simply fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class CatalogueCommandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Each call becomes "--data-dir <temporary dir> catalogue <arguments>", for example "catalogue
    // import <dir>/in.csv".
    Finished catalogue(const QStringList& arguments) {
        return run(
            QStringList{QStringLiteral("--data-dir"), m_dir.path(), QStringLiteral("catalogue")} +
            arguments);
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        // On failure this ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

TEST_F(CatalogueCommandTest, ImportsAndExportsWithTheExitCodeOfEachOutcome) {
    write(QStringLiteral("in.csv"), "題號,FileNum,題目標題\nWord01,W01,運動會邀請函\n");
    write(QStringLiteral("bad.csv"), "題號,FileNum,題目標題\nWord02,W02\n");
    // No --init-db has run yet, so there is no database: exit code 2, and the error names
    // --init-db.
    const Finished noDatabase =
        catalogue({QStringLiteral("import"), path(QStringLiteral("in.csv"))});
    EXPECT_EQ(noDatabase.exitCode, 2);
    EXPECT_TRUE(noDatabase.err.contains(QStringLiteral("--init-db")))
        << noDatabase.err.toStdString();

    const Finished init =
        run({QStringLiteral("--data-dir"), m_dir.path(), QStringLiteral("--init-db")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();

    const struct {
        const char* label;
        QStringList arguments;
        int exitCode;
        QString said;
    } steps[] = {
        {"nothing to export yet",
         {QStringLiteral("export"), path(QStringLiteral("out.csv"))},
         1,
         QStringLiteral("題目清單是空的")},
        {"import",
         {QStringLiteral("import"), path(QStringLiteral("in.csv"))},
         0,
         QStringLiteral("新增 1 題")},
        {"malformed import",
         {QStringLiteral("import"), path(QStringLiteral("bad.csv"))},
         1,
         QStringLiteral("第 2 行")},
        {"export",
         {QStringLiteral("export"), path(QStringLiteral("out.csv"))},
         0,
         QStringLiteral("已匯出 1 題")},
        {"export over a file",
         {QStringLiteral("export"), path(QStringLiteral("out.csv"))},
         1,
         QStringLiteral("已存在")},
        {"no file named", {QStringLiteral("import")}, 1, QStringLiteral("用法")},
        {"unknown action",
         {QStringLiteral("merge"), path(QStringLiteral("in.csv"))},
         1,
         QStringLiteral("用法")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const Finished result = catalogue(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.err.toStdString();
        // A success's message is looked for on standard output, a failure's on standard error.
        EXPECT_TRUE((step.exitCode == 0 ? result.out : result.err).contains(step.said))
            << result.out.toStdString() << result.err.toStdString();
    }
    // The first successful export's file still holds the imported row, its text in UTF-8 bytes.
    EXPECT_TRUE(readFile(path(QStringLiteral("out.csv")))
                    .contains(QStringLiteral("Word01,W01,運動會邀請函").toUtf8()));
}

TEST_F(CatalogueCommandTest, TheConsoleOpensTheCompositionWindowsByName) {
    ASSERT_EQ(
        run({QStringLiteral("--data-dir"), m_dir.path(), QStringLiteral("--init-db")}).exitCode, 0);
    for (const QString& name : {QStringLiteral("oa-compose"), QStringLiteral("oa-papers")}) {
        SCOPED_TRACE(name.toStdString());
        QProcess console;
        console.setProcessEnvironment(environment(true));
        QByteArray said;
        // Standard error is gathered across signals, since the text waited for can come in several
        // pieces.
        QObject::connect(&console, &QProcess::readyReadStandardError,
                         [&] { said += console.readAllStandardError(); });
        console.start(QStringLiteral(SCORE_MONITOR_BIN),
                      {QStringLiteral("--data-dir"), m_dir.path(), QStringLiteral("--open"), name});
        ASSERT_TRUE(console.waitForStarted(30000));
        // qWaitFor runs the event loop, which is what delivers readyReadStandardError while it
        // waits for the readiness text.
        EXPECT_TRUE(QTest::qWaitFor([&] { return said.contains("已就緒"); }, 60000))
            << said.toStdString();
        // The composition window over an empty catalogue says so, and the console stays up.
        if (name == QLatin1String("oa-compose")) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return QString::fromUtf8(said).contains(
                        QStringLiteral("找不到 Access 的相關題號資料"));
                },
                30000))
                << said.toStdString();
        }
        // Still running means opening the window did not end the process; it is then killed and
        // waited for, so no console outlives its round of the loop.
        EXPECT_EQ(console.state(), QProcess::Running);
        console.kill();
        console.waitForFinished(30000);
    }
}
