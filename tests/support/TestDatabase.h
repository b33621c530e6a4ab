#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh data folder with a newly created Zovidizi.rer open as the shared connection.
// Closed and removed when the test ends.
class TestDatabase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataDir() const { return m_dir.path(); }
    // Runs a statement with bound values and fails the test when it does not succeed.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Number of rows a query returns.
    int count(const QString& sql, const QVariantList& values = {});
    // The console's backups in the data folder's backup folder, oldest first.
    QStringList backups() const;
    // Number of rows a query returns in the database file `path` (a backup), read on a
    // connection of its own; -1 when it cannot be read.
    static int countIn(const QString& path, const QString& sql);

private:
    QTemporaryDir m_dir;
};
