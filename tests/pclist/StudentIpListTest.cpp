/*
 * Tests StudentIpList's line rule and its reader. A line passes when it splits on dots into
 * exactly four non-empty parts; surrounding spaces, out-of-range numbers and letters do not make
 * it fail. read() walks a device line by line and skips blank lines. It collects addresses until
 * the first faulty line, then reports that line's fault and number. message() turns each fault
 * into the warning text that the PC import shows.
 */
#include "logic/pclist/StudentIpList.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(StudentIpListTest, EachLineIsFourDottedPartsNoneEmpty) {
    using Fault = StudentIpList::Fault;
    // Each line is paired with the fault check() must return for it.
    const struct {
        const char* line;
        Fault fault;
    } cases[] = {
        {"192.168.1.21", Fault::None},
        {"999.1.2.3", Fault::None}, // the parts are not checked for their range
        {"a.b.c.d", Fault::None},   // nor for being numbers
        {" 10.0.0.1 ", Fault::None},
        {"192.168.1", Fault::Format},
        {"192.168.1.2.3", Fault::Format},
        {"192168121", Fault::Format},
        {"192..1.21", Fault::EmptyPart},
        {"192.168.1.", Fault::EmptyPart},
        {".168.1.21", Fault::EmptyPart},
    };
    for (const auto& test : cases) {
        // Names the line in the report, so a failing case is identified inside the loop.
        SCOPED_TRACE(test.line);
        EXPECT_EQ(StudentIpList::check(QString::fromLatin1(test.line)), test.fault);
    }
    EXPECT_EQ(StudentIpList::message(Fault::Format),
              QStringLiteral("清單中有錯誤 IP 格式，匯入作業中止"));
    EXPECT_EQ(StudentIpList::message(Fault::EmptyPart),
              QStringLiteral("清單中發現有IP為空值，匯入作業中止"));
}

TEST(StudentIpListTest, ReadingSkipsEmptyLinesAndStopsAtTheFirstFaultyOne) {
    const struct {
        const char* text;
        QStringList addresses;
        StudentIpList::Fault fault;
        int faultLine;
    } cases[] = {
        {"10.0.0.1\r\n\r\n10.0.0.2\n\n\n10.0.0.3",
         {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")},
         StudentIpList::Fault::None,
         0},
        {"10.0.0.1\n10.0.2\n10.0.0.3\n",
         {QStringLiteral("10.0.0.1")},
         StudentIpList::Fault::Format,
         2},
        {"\n10.0.0.1\n10..0.3\n", {QStringLiteral("10.0.0.1")}, StudentIpList::Fault::EmptyPart, 3},
        {"", {}, StudentIpList::Fault::None, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        QByteArray bytes(test.text);
        // QBuffer hands read() a QIODevice over the case's bytes, so no file is written.
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const StudentIpList::Read read = StudentIpList::read(file);
        EXPECT_EQ(read.addresses, test.addresses);
        EXPECT_EQ(read.fault, test.fault);
        EXPECT_EQ(read.faultLine, test.faultLine);
    }
}
