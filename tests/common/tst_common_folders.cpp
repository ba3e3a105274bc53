/*
 * Runs the folder lookup, the log append, the debug line, the reason texts and the get-all
 * decision against real files in a private home. initTestCase() sets names and paths first, then
 * Qt Test runs the slots in declaration order, with that one home shared between them. The order
 * matters: the folder lookups and the first append require that the log folder does not exist yet,
 * and later slots fill it. The table-driven slots take their rows from the matching _data slot,
 * while the debug-line slot gathers messages through a temporary handler.
 */
#include <QtTest>

#include "common/QvzFolders.h"
#include "support/CutWrites.h"
#include "support/Latin1Locale.h"
#include "support/OwnTestHome.h"

#include <QTextCodec>

namespace {

QStringList g_messages;
void collect(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // Other levels and categories are dropped, so a stray Qt message cannot change the count of
    // two that the debug-line test expects.
    if (type == QtDebugMsg && qstrcmp(context.category, "meshlook.common") == 0)
        g_messages << msg;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives this marker, so it never passes for an empty log.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<cannot open>");
    return f.readAll();
}

const QByteArray kBom("\xEF\xBB\xBF", 3);

} // namespace

class TestCommonFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void specialFolders_data();
    void specialFolders();
    void firstAppendCreatesFoldersAndFile();
    void everyAppendStartsWithItsOwnMark();
    void subfolderWithoutSeparatorRunsOn();
    void appendFailures();
    void appendCutShortLeavesTheLogAsItWas();
    void debugLineIsStampedAndUtf8();
    void reasonTexts_data();
    void reasonTexts();
    void reasonWithoutTextLogsOnce();
    void getAllOnlyOnTheMapWithAMac_data();
    void getAllOnlyOnTheMapWithAMac();

private:
    QString m_home;
    // Data folder expected for the two names set in initTestCase(). Qt Test runs that slot before
    // it asks for any rows, so specialFolders_data() can already use it.
    QString m_data;
};

void TestCommonFolders::initTestCase()
{
    // Keep every path the test touches inside a home of its own.
    m_home = OwnTestHome::Enter();
    // XDG variables inherited from the caller could lead outside the private home, so they go
    // before the first lookup.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    m_data = m_home + QStringLiteral("/.qttest/share/Korvane/Meshlook");
}

void TestCommonFolders::specialFolders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1 data folder from organization and application") << 1 << m_data;
    QTest::newRow("3 log folder") << 3 << m_data + QStringLiteral("/log");
    QTest::newRow("4 result folder") << 4 << m_data + QStringLiteral("/result");
    QTest::newRow("5 unknown") << 5 << QString();
    QTest::newRow("-1 unknown") << -1 << QString();
}

void TestCommonFolders::specialFolders()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    const QString path = QVZCMN_GetSpecialFolder(static_cast<_KIND_SPECIAL_FOLDER>(kind));
    QCOMPARE(path, expected);
    // The lookup creates nothing.
    if (!path.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
}

void TestCommonFolders::firstAppendCreatesFoldersAndFile()
{
    // The application and documents folders are not derived from the data folder.
    const QString bin = qEnvironmentVariable("MESHLOOK_BIN_DIR");
    // Without the variable the application folder goes unchecked. canonicalPath() resolves links
    // and dots, so two spellings of one folder compare equal.
    if (!bin.isEmpty())
        QCOMPARE(QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION)).canonicalPath(),
                 QDir(bin).canonicalPath());
    const QString documents = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS);
    QVERIFY2(documents.startsWith(m_home) && !documents.endsWith('/'), qPrintable(documents));

    const QString log = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG);
    QVERIFY(!QFileInfo::exists(log));
    const QString entry = QStringLiteral("2024/05/06 17:08:09 sw-01 00:11:22:33:44:55の更新を開始しました。\n");
    // The subfolder brings its own slash: log folder, "/", "revup/" and the file name are simply
    // joined. Neither folder exists yet, so this one call has to make both.
    QCOMPARE(SlavesWriteLogMsg(QStringLiteral("revup/"), QStringLiteral("revup_20240506170809.txt"), entry), 0);
    const QString path = log + QStringLiteral("/revup/revup_20240506170809.txt");
    QCOMPARE(readAll(path), kBom + entry.toUtf8());
}

void TestCommonFolders::everyAppendStartsWithItsOwnMark()
{
    // Written while the locale cannot encode Japanese: the file is UTF-8 anyway.
    Latin1Locale latin1;
    const QString a = QStringLiteral("2024/05/06 09:00:00 本社スイッチへのCONFIGの適用を開始しました。\n");
    const QString b = QStringLiteral("2024/05/06 09:00:01 first line\n2024/05/06 09:00:01 二行目\n");
    const QString sub = QStringLiteral("cfg_import/");
    const QString file = QStringLiteral("cfg_import_20240506090000.txt");
    QCOMPARE(SlavesWriteLogMsg(sub, file, a), 0);
    QCOMPARE(SlavesWriteLogMsg(sub, file, b), 0);
    const QString path = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QLatin1Char('/') + sub + file;
    // The mark belongs to the append, not to the line: b holds two lines but gets one mark.
    QCOMPARE(readAll(path), kBom + a.toUtf8() + kBom + b.toUtf8());
    // The bytes are spelled out so that this check does not lean on toUtf8(), which built the
    // expected value above.
    QVERIFY(readAll(path).contains("\xe6\x9c\xac\xe7\xa4\xbe")); // 本社 in UTF-8
}

void TestCommonFolders::subfolderWithoutSeparatorRunsOn()
{
    // Subfolder and file name are joined with nothing between them: "cfg_export" is made as a
    // folder, yet the file lands beside it as "cfg_exportx.txt". A caller who wants it inside must
    // end the subfolder with a slash.
    QCOMPARE(SlavesWriteLogMsg(QStringLiteral("cfg_export"), QStringLiteral("x.txt"), QStringLiteral("e\n")), 0);
    const QString log = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG);
    QVERIFY(QFileInfo(log + QStringLiteral("/cfg_export")).isDir());
    QCOMPARE(readAll(log + QStringLiteral("/cfg_exportx.txt")), kBom + "e\n");
}

void TestCommonFolders::appendFailures()
{
    const QString log = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG);
    QVERIFY(QDir().mkpath(log));

    // The subfolder cannot be made: a file stands in its way.
    QFile blocker(log + QStringLiteral("/blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(SlavesWriteLogMsg(QStringLiteral("blocked/"), QStringLiteral("f.txt"), QStringLiteral("x\n")), -1);

    // The file cannot be opened: a folder has its name.
    QVERIFY(QDir().mkpath(log + QStringLiteral("/revup/dir.txt")));
    QCOMPARE(SlavesWriteLogMsg(QStringLiteral("revup/"), QStringLiteral("dir.txt"), QStringLiteral("x\n")), -1);

    // The file opens but the write fails (the device is full): not a success.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // The device opens normally and refuses each write for lack of space. A buffered QFile
        // would accept these two bytes and meet the error only at the flush, so -1 is expected
        // even when the failure shows that late.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), log + QStringLiteral("/revup/full.txt")));
        QCOMPARE(SlavesWriteLogMsg(QStringLiteral("revup/"), QStringLiteral("full.txt"), QStringLiteral("x\n")),
                 -1);
    }
}

// A record the disk takes only part of (a file-size limit a few bytes past the log's
// end) is not a success, and leaves no half record: the log is as it was.
void TestCommonFolders::appendCutShortLeavesTheLogAsItWas()
{
    const QString sub = QStringLiteral("revup/");
    const QString file = QStringLiteral("revup_cut.txt");
    const QString first = QStringLiteral("2024/05/06 09:00:00 started\n");
    QCOMPARE(SlavesWriteLogMsg(sub, file, first), 0);
    const QString path = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QLatin1Char('/') + sub + file;
    const QByteArray before = readAll(path);
    // Declared outside the block so that it is compared after the limit object is gone; a
    // file-size limit covers the whole process, test output to a file included.
    int result = 0;
    {
        // The log holds 3 + 28 = 31 bytes, so the limit is 41, while the second record needs 3 +
        // 20 + 200 + 1 = 224. Ten bytes fit: the write starts and is then cut, unlike the full
        // device, which takes nothing.
        CFileSizeLimit limit(static_cast<rlim_t>(before.size() + 10));
        QVERIFY(limit.IsSet());
        result = SlavesWriteLogMsg(sub, file, QStringLiteral("2024/05/06 09:00:01 %1\n").arg(QString(200, 'x')));
    }
    QCOMPARE(result, -1);
    QCOMPARE(readAll(path), before);
}

void TestCommonFolders::debugLineIsStampedAndUtf8()
{
    Latin1Locale latin1;
    g_messages.clear();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    QVZCMN_OutputDebugString(QStringLiteral("クロック状態 ok"));
    QVZCMN_OutputDebugString(QStringLiteral("GetClockStatus failed"), QStringLiteral("run"), 123);
    // Put back before the first check: a failed QCOMPARE leaves the slot at once and would keep
    // collect() installed for the slots after it.
    qInstallMessageHandler(previous);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(g_messages.size(), 2);
    const QRegularExpression one(
        QStringLiteral("^(\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}) クロック状態 ok$"));
    const QRegularExpression two(
        QStringLiteral("^(\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}) GetClockStatus failed run L:123$"));
    const QRegularExpressionMatch m1 = one.match(g_messages[0]);
    const QRegularExpressionMatch m2 = two.match(g_messages[1]);
    QVERIFY2(m1.hasMatch(), qPrintable(g_messages[0]));
    QVERIFY2(m2.hasMatch(), qPrintable(g_messages[1]));
    // The stamp is the local time now, with 24-hour hours.
    for (const QString &stamp : {m1.captured(1), m2.captured(1)}) {
        // At 17:08 a 12-hour stamp would read 05:08, parse well and fall before the window. From
        // 01:00 to 12:59 both forms look alike, so a run in those hours cannot tell them apart.
        const QDateTime t = QDateTime::fromString(stamp, QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
        QVERIFY2(t.isValid() && t >= before && t <= after, qPrintable(stamp));
    }
}

void TestCommonFolders::reasonTexts_data()
{
    QTest::addColumn<int>("kind"); // 0 EQvzRet, 1 _eSwitchResult, 2 _eGeneralError
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("timeout") << 0 << qint64(0x50000002) << QStringLiteral("タイムアウト");
    QTest::newRow("send error") << 0 << qint64(0x50000001) << QStringLiteral("ファイル送信エラー");
    QTest::newRow("general failure") << 0 << qint64(0xFFFFFFFF) << QStringLiteral("ネットワークエラー");
    QTest::newRow("switch 8 unknown with its number") << 1 << qint64(8) << QStringLiteral("不明なエラー(8)");
    QTest::newRow("switch 10 without entry") << 1 << qint64(10) << QStringLiteral("不明なエラー(10)");
    QTest::newRow("switch -3 is signed") << 1 << qint64(-3) << QStringLiteral("不明なエラー(-3)");
    QTest::newRow("switch 9 no config") << 1 << qint64(9) << QStringLiteral("CONFIGが存在しない");
    QTest::newRow("general error 3") << 2 << qint64(3) << QStringLiteral("アプリケーションエラー(3)");
    QTest::newRow("general error 0") << 2 << qint64(0) << QStringLiteral("アプリケーションエラー(0)");
}

void TestCommonFolders::reasonTexts()
{
    QFETCH(int, kind);
    QFETCH(qint64, code);
    QFETCH(QString, expected);
    QString got;
    // The enum type picks the overload. Kind 0 goes through quint32, which keeps 0xFFFFFFFF
    // unsigned, while the other two go through int so that -3 stays negative.
    if (kind == 0)
        got = CreateLogMsgReason(static_cast<EQvzRet>(quint32(code)));
    else if (kind == 1)
        got = CreateLogMsgReason(static_cast<_eSwitchResult>(int(code)));
    else
        got = CreateLogMsgReason(static_cast<_eGeneralError>(int(code)));
    QCOMPARE(got, expected);
}

void TestCommonFolders::reasonWithoutTextLogsOnce()
{
    // Announced before the call, because the slot fails if the message does not come. The number
    // in parentheses may be any digits, but the code at the end must be 0.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[getQvzRetMsg\\]\\(\\d+\\) No Regist String : 0$")));
    QCOMPARE(CreateLogMsgReason(QVZ_SUCCESS), QString());
    // General errors 0 and 3 have a text with their number; 6 has none, so the result is empty and
    // the code appears only in the log.
    QTest::ignoreMessage(QtDebugMsg, "[getGeneralErrorMsg]No Regist String : 6");
    QCOMPARE(CreateLogMsgReason(static_cast<_eGeneralError>(6)), QString());
}

void TestCommonFolders::getAllOnlyOnTheMapWithAMac_data()
{
    QTest::addColumn<int>("dispStatus");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("getAll");
    const QByteArray mac = QByteArray::fromHex("00a0de123456");
    QTest::newRow("the map with a MAC") << 0 << mac << true;
    // A null array and an empty one differ for isNull(), but both count as no MAC here.
    QTest::newRow("the map without a MAC") << 0 << QByteArray() << false;
    QTest::newRow("the map with an empty MAC") << 0 << QByteArray("") << false;
    QTest::newRow("the agent list with a MAC") << 1 << mac << false;
    QTest::newRow("the agent list without a MAC") << 1 << QByteArray() << false;
}

void TestCommonFolders::getAllOnlyOnTheMapWithAMac()
{
    QFETCH(int, dispStatus);
    QFETCH(QByteArray, mac);
    QFETCH(bool, getAll);
    QCOMPARE(IsGetAll(dispStatus, mac), getAll);
}

QTEST_GUILESS_MAIN(TestCommonFolders)
#include "tst_common_folders.moc"
