#include "widgets/QtDialogs.h"
#include "widgets/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Qt's own dialogs speak the program's language once its translation is installed: a message
// box's button reads "確定", a file dialog's labels and buttons are Chinese.
TEST(QtDialogs, QtsOwnTextsAreInTraditionalChinese) {
    ASSERT_TRUE(QtTranslation::install(*qApp))
        << "Qt's Traditional Chinese translation (qt6-translations-l10n) is missing";
    QMessageBox box(QMessageBox::Information, QStringLiteral("系統訊息"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("確定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    QFileDialog files(nullptr, QStringLiteral("匯入"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList texts;
    for (const QLabel* label : files.findChildren<QLabel*>())
        texts << label->text();
    for (const QPushButton* button :
         files.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        texts << button->text();
    const QString shown = texts.join(QLatin1Char('|'));
    for (const char* english : {"Look in", "File name", "Files of type", "Open", "Cancel"})
        EXPECT_FALSE(shown.contains(QLatin1String(english)))
            << english << ": " << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("取消"))) << shown.toStdString();
}

// Without a desktop opener the written file cannot be shown: the teacher is told where it is.
TEST(QtDialogs, AFileNoEditorCanOpenIsNamedToTheTeacher) {
    // The message box runs its own event loop: a timer answers it from there.
    QString told;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    answer.start();

    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    QtDialogs dialogs;
    const QString file = QStringLiteral("/srv/scores/CHN_場次01重覆匯入資料.txt");
    dialogs.openInEditor(file);
    qputenv("PATH", path);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));
    EXPECT_EQ(told, QtDialogs::notOpenedMessage(file));
    EXPECT_TRUE(told.contains(file));
}
