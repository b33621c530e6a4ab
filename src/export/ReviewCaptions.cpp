/*
 * Maps a field name to the header caption of the review grid. The field is lowercased, and the
 * three fields whose caption depends on the collection mode or the subject are decided first.
 * Every other field is looked up in a fixed table that is built once. An unknown field returns its
 * own name in the case it was given.
 */
#include "ReviewCaptions.h"

#include <QHash>

namespace {
// Captions that depend on neither the collection mode nor the subject.
const QHash<QString, QString>& fixedCaptions() {
    // Every key must be lowercase, because caption() lowercases the field before the lookup; a key
    // containing a capital letter would never match.
    static const QHash<QString, QString> captions{
        {QStringLiteral("selected"), QStringLiteral("選取")},
        {QStringLiteral("stuname"), QStringLiteral("姓名")},
        {QStringLiteral("testnum"), QStringLiteral("場次座號")},
        {QStringLiteral("testnumb"), QStringLiteral("繳交場次")},
        {QStringLiteral("tno"), QStringLiteral("試卷編號")},
        {QStringLiteral("score1"), QStringLiteral("測驗一")},
        {QStringLiteral("err1"), QStringLiteral("錯誤一")},
        {QStringLiteral("score2"), QStringLiteral("測驗二")},
        {QStringLiteral("err2"), QStringLiteral("錯誤二")},
        {QStringLiteral("err"), QStringLiteral("覆核錯誤率")},
        {QStringLiteral("subtractscore"), QStringLiteral("扣分標準")},
        {QStringLiteral("keyin"), QStringLiteral("輸入法")},
        {QStringLiteral("testday"), QStringLiteral("測驗日期")},
        {QStringLiteral("uploadday"), QStringLiteral("上傳日期")},
        {QStringLiteral("id"), QStringLiteral("身分證字號")},
        {QStringLiteral("localhostname"), QStringLiteral("電腦名稱")},
        {QStringLiteral("issended"), QStringLiteral("已上傳")},
        {QStringLiteral("erwords1"), QStringLiteral("錯字一")},
        {QStringLiteral("erwords2"), QStringLiteral("錯字二")},
        {QStringLiteral("classname"), QStringLiteral("系級簡稱")},
        {QStringLiteral("classnum"), QStringLiteral("座號")},
        {QStringLiteral("classnameb"), QStringLiteral("繳交班級")},
        {QStringLiteral("usetime"), QStringLiteral("使用時間")},
        {QStringLiteral("totalchr"), QStringLiteral("總字數")},
        {QStringLiteral("rightchr"), QStringLiteral("正確字數")},
        {QStringLiteral("errchr"), QStringLiteral("錯字數")},
        {QStringLiteral("errpercen"), QStringLiteral("錯誤率")},
        {QStringLiteral("testdate"), QStringLiteral("測驗日期")},
        {QStringLiteral("erwords"), QStringLiteral("錯字")},
        {QStringLiteral("ap"), QStringLiteral("軟體別")},
        {QStringLiteral("topicnum"), QStringLiteral("試卷編號")},
        {QStringLiteral("filenum"), QStringLiteral("題號名稱")},
        {QStringLiteral("sourcescore"), QStringLiteral("原始配分")},
        {QStringLiteral("finalscore"), QStringLiteral("實得總分")},
        {QStringLiteral("totalscore"), QStringLiteral("調整後得分")},
    };
    return captions;
}
} // namespace

QString ReviewCaptions::caption(const QString& field, bool testMode, const QString& subject) {
    const QString key = field.toLower();
    // Score and Topic are captioned differently for test collections and practice collections;
    // testMode alone decides which.
    if (key == QLatin1String("score"))
        return testMode ? QStringLiteral("覆核成績") : QStringLiteral("總分");
    if (key == QLatin1String("topic"))
        return testMode ? QStringLiteral("技能類別") : QStringLiteral("測驗單元");
    // Only the subject is trimmed and compared without regard to case here. Any code other than
    // ENG, an empty one included, gets "平均字數" whatever the mode.
    if (key == QLatin1String("average"))
        return subject.trimmed().compare(QLatin1String("ENG"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("成績")
                   : QStringLiteral("平均字數");
    // The default passed to value() is the original field, not the lowercased key, so an unlisted
    // field such as "RowKey" comes back as "RowKey".
    return fixedCaptions().value(key, field);
}
