/*
 * Builds a deterministic, fictitious student identity for each PC number, consisting of a host
 * name, sex, an ID with a check digit, a name, a birthday, a class and seat, a student number, a
 * teacher, an exam session and a test number. Every field is derived from the zero-based PC index
 * by modular arithmetic over fixed tables, so the same PC number and first session always produce
 * the same profile. isValidId() checks an ID against the same letter table and check-digit rule
 * that forPc() uses to build it.
 */
#include "StudentProfile.h"

#include <QStringList>

namespace {
// Letter values of the first character of an ID, in letter order A..Z.
const int kLetterValues[26] = {10, 11, 12, 13, 14, 15, 16, 17, 34, 18, 19, 20, 21,
                               22, 35, 23, 24, 25, 26, 27, 28, 29, 32, 30, 31, 33};

const QStringList kSurnames = {
    QStringLiteral("陳"), QStringLiteral("林"), QStringLiteral("黃"), QStringLiteral("張"),
    QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("吳"), QStringLiteral("劉"),
    QStringLiteral("蔡"), QStringLiteral("楊"), QStringLiteral("許"), QStringLiteral("鄭"),
    QStringLiteral("謝"), QStringLiteral("郭"), QStringLiteral("洪"), QStringLiteral("曾"),
    QStringLiteral("邱"), QStringLiteral("廖"), QStringLiteral("賴"), QStringLiteral("周")};
const QStringList kFirstChars = {QStringLiteral("怡"), QStringLiteral("家"), QStringLiteral("冠"),
                                 QStringLiteral("宜"), QStringLiteral("志"), QStringLiteral("佳"),
                                 QStringLiteral("承"), QStringLiteral("柏"), QStringLiteral("雅"),
                                 QStringLiteral("俊"), QStringLiteral("品"), QStringLiteral("子")};
const QStringList kSecondChars = {QStringLiteral("君"), QStringLiteral("豪"), QStringLiteral("宇"),
                                  QStringLiteral("庭"), QStringLiteral("明"), QStringLiteral("穎"),
                                  QStringLiteral("恩"), QStringLiteral("翰"), QStringLiteral("婷"),
                                  QStringLiteral("傑"), QStringLiteral("妤"), QStringLiteral("涵"),
                                  QStringLiteral("軒"), QStringLiteral("瑜")};
const QStringList kGrades = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
const QStringList kSections = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                               QStringLiteral("丁")};
const QStringList kTeachers = {QStringLiteral("王老師"), QStringLiteral("李老師"),
                               QStringLiteral("陳老師"), QStringLiteral("張老師")};

// The letter value's tens digit has weight 1 and its units digit weight 9, and the eight digits
// have weights 8 down to 1; the check digit brings the sum up to a multiple of ten. For example,
// value 10 with digits "10000000" sums to 1 + 0 + 8 = 9, which gives a check digit of 1.
int checkDigit(int letterValue, const QString& digits) {
    int sum = letterValue / 10 + (letterValue % 10) * 9;
    for (int i = 0; i < 8; ++i)
        sum += digits.at(i).digitValue() * (8 - i);
    return (10 - sum % 10) % 10;
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

// The index is zero-based. Even indexes are male and odd ones female, the ID's first digit is 1 or
// 2 to match, and the ID letter cycles A..Z. The other seven digits are 1000000 plus a value below
// 9000000, so they always have seven digits, e.g. PC 1 gets A, "11000000" and the check digit.
StudentProfile StudentProfile::forPc(int pcNumber, int firstSession) {
    const int index = pcNumber - 1;
    StudentProfile p;
    p.pcNumber = pcNumber;
    p.hostName = QStringLiteral("PC-") + twoDigits(pcNumber);

    const bool female = index % 2 == 1;
    p.sex = female ? QStringLiteral("女") : QStringLiteral("男");
    const int letter = index % 26;
    const QString digits = QStringLiteral("%1%2")
                               .arg(female ? 2 : 1)
                               .arg(1000000 + (index * 7919) % 9000000, 7, 10, QLatin1Char('0'));
    p.id =
        QChar(u'A' + letter) + digits + QString::number(checkDigit(kLetterValues[letter], digits));

    // The surname changes with every PC, the first character every twenty PCs, and the second
    // follows a mixed step.
    p.name = kSurnames.at(index % kSurnames.size()) +
             kFirstChars.at((index / kSurnames.size()) % kFirstChars.size()) +
             kSecondChars.at((index * 5 + index / 7) % kSecondChars.size());
    p.birthday = QStringLiteral("%1/%2/%3")
                     .arg(2007 + index % 3)
                     .arg(twoDigits(1 + index % 12), twoDigits(1 + (index * 11) % 28));

    // Consecutive blocks of kStudentsPerClass PCs share a class, with the section cycling fastest
    // and then the grade.
    const int classIndex = index / kStudentsPerClass;
    p.className = QStringLiteral("資訊") + kGrades.at(classIndex / kSections.size() % 3) +
                  kSections.at(classIndex % kSections.size());
    p.classSeat = index % kStudentsPerClass + 1;
    p.studentNum = QStringLiteral("11%1%2")
                       .arg(classIndex % 100, 2, 10, QLatin1Char('0'))
                       .arg(p.classSeat, 3, 10, QLatin1Char('0'));
    p.teacher = kTeachers.at(classIndex % kTeachers.size());

    // The session advances every kSeatsPerSession PCs and wraps from 99 back to 1; the test number
    // is the session followed by the two-digit seat within it.
    const int session = (firstSession - 1 + index / kSeatsPerSession) % 99 + 1;
    p.session = twoDigits(session);
    p.testNum = p.session + twoDigits(index % kSeatsPerSession + 1);
    return p;
}

// Requires a capital letter followed by nine digits, the first of them 1 or 2, and a last digit
// that matches the check digit of the eight before it.
bool StudentProfile::isValidId(const QString& id) {
    if (id.size() != 10 || id.at(0) < u'A' || id.at(0) > u'Z')
        return false;
    const QString digits = id.mid(1, 8);
    for (const QChar c : id.mid(1))
        if (!c.isDigit())
            return false;
    if (digits.at(0) != u'1' && digits.at(0) != u'2')
        return false;
    const int letterValue = kLetterValues[id.at(0).unicode() - u'A'];
    return checkDigit(letterValue, digits) == id.at(9).digitValue();
}
