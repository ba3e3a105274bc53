/*
 * Checks the message catalogue behind CStringResorceCommon, which turns an enumeration value held
 * in a QVariant into a display text and fills its numbered markers with up to five arguments. The
 * variant's type name picks the table and its value picks the entry. Some tests compare chosen
 * rows with exact texts, while two sweeps run over the list from allCatalogueValues and gather
 * problems before failing. Missing entries, bad argument counts and unregistered types are covered
 * apart. The texts are Japanese unless a translator is installed, so the English test removes its
 * translator again at the end.
 */
#include <QtTest>

#include "common/CStringResorceCommon.h"

#include <QTranslator>

#include <stdexcept>

namespace {

// Every value of every catalogue enumeration that has a text, as variants.
QList<QVariant> allCatalogueValues()
{
    // Values without a text must stay out of this list, because both sweeps report an empty text
    // as a problem. A new catalogue value has to be added here by hand, or the sweeps miss it.
    QList<QVariant> values;
    // Appends the values from first up to and including last. The enumeration type is taken from
    // first and each number is cast back to it, since a plain int in the variant would lose the
    // type name that picks the table.
    auto range = [&values](auto first, int last) {
        using Enum = decltype(first);
        for (int v = int(first); v <= last; ++v)
            values << QVariant::fromValue(static_cast<Enum>(v));
    };
    // The second argument is the last value, not a count. Here 22 is the last firmware message,
    // and missingEntries uses 23 as the first one past the end.
    range(FWUP_MSG_FILE_INVALID, 22);
    range(FWUP_LOG_START, 9);
    range(CFG_IMPORT_MSG_PROGRESS, 8);
    range(CFG_IMPORT_LOG_START, 3);
    range(CFG_EXPORT_MSG_PROGRESS, 8);
    range(CFG_EXPORT_LOG_START, 3);
    range(CANCEL_MSG_EXPORT_TITLE, 14);
    range(TABLE_HEADER_REVISION_AFTER, 5);
    range(CHANGE_DIALOG_LABEL, 5);
    range(NOTIFY_STACK_PORT_LINK_DOWN, 5);
    range(HISTORY_MSG_SAVE_TO_FILE, 0);
    range(FILESELECT_FILTER_FIRMWARE, 2);
    // 10 has no entry of its own but still gets a text, the unknown-error one that carries the
    // number, so it belongs in the sweep.
    range(SWITCH_RESULT_NONE, 10);
    values << QVariant::fromValue(SWITCH_RESULT_UNKNOWN_100);
    // 6 is skipped because it has no entry; missingEntries checks that case.
    for (int v : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11})
        values << QVariant::fromValue(static_cast<_eGeneralError>(v));
    // Listed one by one because the codes are not consecutive and some of them, such as
    // QVZ_SUCCESS, have an empty text.
    for (EQvzRet v : {QVZ_ERR_NTWK_SEND, QVZ_ERR_NTWK_TIMEOUT, QVZ_ERR_NTWK_RECV, QVZ_ERR_NTWK_NOFILE,
                      QVZ_ERR_GENERAL})
        values << QVariant::fromValue(v);
    return values;
}

// The bracketed arguments stay recognisable in the result: "<2>" proves that argument 2 was used,
// and a leftover "%6" would show a marker that nothing filled.
QString fiveArgs(const QVariant &value)
{
    return CStringResorceCommon::getMsgString(value, "<1>", "<2>", "<3>", "<4>", "<5>");
}

// A Qt message handler is a plain function pointer and cannot carry state, so the collected lines
// have to live in a global.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_messages << msg;
}

} // namespace

// Each test goes through the static functions of CStringResorceCommon, so there is no fixture to
// set up. What could leak from one test into the next is process-wide: the message handler and the
// installed translator. The tests that change them put them back.
class TestCommonCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void typeNamesPickTheTables_data();
    void typeNamesPickTheTables();
    void fill_data();
    void fill();
    void argumentKinds();
    void everyTextHasAsManyMarkersAsArguments();
    void missingEntries_data();
    void missingEntries();
    void createMsgStringRejectsBadCounts();
    void unregisteredTypesThrow();
    void englishTranslation();
};

// One row for each enumeration type. The expected name is the one the type is registered under,
// which can differ from the C++ name in the row title: EQvzRet is known as "eQvzRet".
void TestCommonCatalogue::typeNamesPickTheTables_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("EQvzRet") << QVariant::fromValue(QVZ_ERR_NTWK_TIMEOUT) << QByteArray("eQvzRet");
    QTest::newRow("_eSwitchResult") << QVariant::fromValue(SWITCH_RESULT_BUSY) << QByteArray("eSwitchResult");
    QTest::newRow("_eGeneralError") << QVariant::fromValue(GENERAL_ERROR_3) << QByteArray("eGeneralError");
    QTest::newRow("filter") << QVariant::fromValue(FILESELECT_FILTER_TEXT)
                            << QByteArray("eFileselectDialogFilterType");
    QTest::newRow("fwup") << QVariant::fromValue(FWUP_MSG_STATUS_DONE) << QByteArray("eFwupMessageType");
    QTest::newRow("fwup log") << QVariant::fromValue(FWUP_LOG_START) << QByteArray("eFwupLogMessageType");
    QTest::newRow("import") << QVariant::fromValue(CFG_IMPORT_MSG_STATUS_DONE)
                            << QByteArray("eConfigImportMessageType");
    QTest::newRow("import log") << QVariant::fromValue(CFG_IMPORT_LOG_DONE)
                                << QByteArray("eConfigImportLogMessageType");
    QTest::newRow("export") << QVariant::fromValue(CFG_EXPORT_MSG_STATUS_DONE)
                            << QByteArray("eConfigExportMessageType");
    QTest::newRow("export log") << QVariant::fromValue(CFG_EXPORT_LOG_DONE)
                                << QByteArray("eConfigExportLogMessageType");
    QTest::newRow("cancel") << QVariant::fromValue(CANCEL_MSG_FWUP_TITLE) << QByteArray("eCancelMessageType");
    QTest::newRow("header") << QVariant::fromValue(TABLE_HEADER_ROUTE)
                            << QByteArray("eFwupConfigTableHeaderStringType");
    QTest::newRow("change dialog") << QVariant::fromValue(CHANGE_DIALOG_KIND)
                                   << QByteArray("eLabelCommentChangeDialog");
    QTest::newRow("notice") << QVariant::fromValue(NOTIFY_STACK_PORT_LINK_UP) << QByteArray("eNotificationMsg");
    QTest::newRow("history") << QVariant::fromValue(HISTORY_MSG_SAVE_TO_FILE) << QByteArray("eHistoryMsg");
}

void TestCommonCatalogue::typeNamesPickTheTables()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, name);
    QCOMPARE(QByteArray(value.typeName()), name);
    // Looking the name up must lead back to the variant's own type id. QMetaType::type returns 0
    // for a name that is not registered, so a renamed or unregistered type fails here.
    QCOMPARE(QMetaType::type(name.constData()), value.userType());
    QVERIFY(!CStringResorceCommon::getMsgString(value, "1").isEmpty());
}

// Each row gives a value, its arguments in marker order and the exact text expected.
void TestCommonCatalogue::fill_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("timeout") << QVariant::fromValue(QVZ_ERR_NTWK_TIMEOUT) << QStringList()
                             << QStringLiteral("タイムアウト");
    QTest::newRow("general failure -1") << QVariant::fromValue(QVZ_ERR_GENERAL) << QStringList()
                                        << QStringLiteral("ネットワークエラー");
    // A switch result without an entry does not come out empty. It falls back to the unknown-error
    // text, with the number passed as the first argument. The rows for 0 and -5 take the same
    // path.
    QTest::newRow("switch result 10 without entry") << QVariant::fromValue(static_cast<_eSwitchResult>(10))
                                                    << QStringList{"10"} << QStringLiteral("不明なエラー(10)");
    QTest::newRow("switch result 1 ignores its argument") << QVariant::fromValue(SWITCH_RESULT_BUSY)
                                                          << QStringList{"1"} << QStringLiteral("他の処理を実行中");
    QTest::newRow("switch result 0 is unknown") << QVariant::fromValue(SWITCH_RESULT_NONE) << QStringList{"0"}
                                                << QStringLiteral("不明なエラー(0)");
    QTest::newRow("switch result -5 without entry") << QVariant::fromValue(static_cast<_eSwitchResult>(-5))
                                                    << QStringList{"-5"} << QStringLiteral("不明なエラー(-5)");
    QTest::newRow("general error 3") << QVariant::fromValue(GENERAL_ERROR_3) << QStringList{"3"}
                                     << QStringLiteral("アプリケーションエラー(3)");
    // The arguments are total, current and remaining, so 10, 3, 7 reads as device 3 of 10 with 7
    // left.
    QTest::newRow("three arguments in order") << QVariant::fromValue(FWUP_MSG_PROGRESS)
                                              << QStringList{"10", "3", "7"}
                                              << QStringLiteral("10台中3台目を更新中です…（残り7台）");
    QTest::newRow("five arguments") << QVariant::fromValue(FWUP_MSG_SUMMARY_INTERRUPTED)
                                    << QStringList{"1", "2", "3", "4", "5"}
                                    << QStringLiteral("ファームウェアの更新が中断されました。（完了：1台、転送のみ完了：2台、失敗：3台、未実施：4台、中断：5台）");
    QTest::newRow("line feed and arguments") << QVariant::fromValue(FWUP_MSG_SUMMARY_DETAIL)
                                             << QStringList{"5", "2"}
                                             << QStringLiteral("ファームウェアの更新が完了しました。（完了：5台、一部完了または失敗：2台）\n詳細は以下の表または「実行結果をファイルに出力」からご確認ください。");
    QTest::newRow("line feed before the marker") << QVariant::fromValue(FWUP_MSG_RESULT_FAILED_REASON)
                                                 << QStringList{"タイムアウト"} << QStringLiteral("失敗\n(タイムアウト)");
    // The percent sign is followed by a bracket, not a digit, so it is no marker. The argument "x"
    // has no place in this text and is dropped.
    QTest::newRow("percent sign without arguments stays")
        << QVariant::fromValue(FWUP_MSG_STATUS_TRANSFERRING) << QStringList{"x"}
        << QStringLiteral("ファイル転送中\n(0%)");
    // This text names %2 before %1. Arguments follow the marker number, not the position, so "B"
    // appears first.
    QTest::newRow("markers named in reverse") << QVariant::fromValue(NOTIFY_OTHER_MANAGER_RESOLVED_AT_PORT)
                                              << QStringList{"A", "B"}
                                              << QStringLiteral("ポート(B)で検出されたVRMPマネージャー(A)との重複が解消されました。");
    QTest::newRow("agent line ends in a line feed") << QVariant::fromValue(CANCEL_MSG_CONFIG_MISSING_LINE)
                                                    << QStringList{"sw-01", "00:11:22:33:44:55"}
                                                    << QStringLiteral("sw-01 (00:11:22:33:44:55)\n");
    QTest::newRow("extra arguments are ignored") << QVariant::fromValue(HISTORY_MSG_SAVE_TO_FILE)
                                                 << QStringList{"x", "y"} << QStringLiteral("ファイルに保存");
    // One pass: a marker inside an argument is text, not a place for a later argument.
    QTest::newRow("one pass: %2 inside the first argument")
        << QVariant::fromValue(CHANGE_DIALOG_LABEL) << QStringList{"dev%2", "00:11"}
        << QStringLiteral("機器ラベルの変更-[dev%2 00:11]");
    // Chained QString::arg calls would fail here: once "sw%2%3" stood in the text, the next
    // argument would also fill the %2 inside it.
    QTest::newRow("one pass: markers in every argument")
        << QVariant::fromValue(FWUP_LOG_TRANSFER_FAILED) << QStringList{"sw%2%3", "fw%4.bin", "%1", "%3"}
        << QStringLiteral("sw%2%3へのfw%4.bin (%1) の転送に失敗しました。（理由：%3）");
    QTest::newRow("one pass: reversed markers") << QVariant::fromValue(NOTIFY_OTHER_MANAGER_RESOLVED_AT_PORT)
                                                << QStringList{"mgr%2", "7"}
                                                << QStringLiteral("ポート(7)で検出されたVRMPマネージャー(mgr%2)との重複が解消されました。");
    QTest::newRow("filter kind 0") << QVariant::fromValue(FILESELECT_FILTER_FIRMWARE) << QStringList()
                                   << QStringLiteral("ファームウェアファイル (*.bin);;すべてのファイル (*.*)");
    // Two semicolons separate the filters, the form that Qt file dialogs expect, so they must
    // survive in the text and in its translations.
    QTest::newRow("filter kind 1") << QVariant::fromValue(FILESELECT_FILTER_CONFIG) << QStringList()
                                   << QStringLiteral("confファイル(*.conf);;テキストファイル (*.txt);;すべてのファイル (*.*)");
    QTest::newRow("filter kind 2 alone") << QVariant::fromValue(FILESELECT_FILTER_TEXT) << QStringList()
                                         << QStringLiteral("テキストファイル (*.txt)");
}

void TestCommonCatalogue::fill()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QString got;
    // The number of arguments is fixed at compile time in each call, so every list length needs
    // its own branch. The default branch reads args[4] and therefore needs at least five entries;
    // longer lists would lose the rest.
    switch (args.size()) {
    case 0: got = CStringResorceCommon::getMsgString(value); break;
    case 1: got = CStringResorceCommon::getMsgString(value, args[0]); break;
    case 2: got = CStringResorceCommon::getMsgString(value, args[0], args[1]); break;
    case 3: got = CStringResorceCommon::getMsgString(value, args[0], args[1], args[2]); break;
    case 4: got = CStringResorceCommon::getMsgString(value, args[0], args[1], args[2], args[3]); break;
    default: got = CStringResorceCommon::getMsgString(value, args[0], args[1], args[2], args[3], args[4]);
    }
    QCOMPARE(got, expected);
}

void TestCommonCatalogue::argumentKinds()
{
    // UTF-8 byte strings, byte arrays and strings all read the same; a null
    // pointer is an empty text.
    const QVariant v = QVariant::fromValue(CHANGE_DIALOG_COMMENT);
    const QString expected = QStringLiteral("コメントの変更-[スイッチ 00:11]");
    QCOMPARE(CStringResorceCommon::getMsgString(v, "スイッチ", "00:11"), expected);
    QCOMPARE(CStringResorceCommon::getMsgString(v, QByteArray("スイッチ"), QByteArray("00:11")), expected);
    QCOMPARE(CStringResorceCommon::getMsgString(v, QStringLiteral("スイッチ"), QStringLiteral("00:11")), expected);
    // The variable gives the null pointer the type const char *, so it takes the same way in as a
    // string literal. Just the argument vanishes; the space between the two markers stays.
    const char *none = nullptr;
    QCOMPARE(CStringResorceCommon::getMsgString(v, none, "00:11"), QStringLiteral("コメントの変更-[ 00:11]"));
}

void TestCommonCatalogue::everyTextHasAsManyMarkersAsArguments()
{
    // With five numbered arguments every text must come out with no marker left
    // and use the arguments 1..n without a gap, and Qt must not complain about
    // an argument without a marker.
    g_messages.clear();
    // From here on Qt's own warnings and the catalogue's debug lines land in g_messages, so a
    // missing entry is caught by its log line as well as by its empty text.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // Matches a percent sign followed by a digit, so a literal "0%" before a bracket is not
    // reported.
    const QRegularExpression marker(QStringLiteral("%\\d"));
    QStringList problems;
    for (const QVariant &value : allCatalogueValues()) {
        const QString text = fiveArgs(value);
        const QString where = QStringLiteral("%1 %2: ").arg(value.typeName()).arg(value.toInt());
        if (text.isEmpty())
            problems << where + QStringLiteral("empty");
        if (text.contains(marker))
            problems << where + text;
        // Counts the arguments used without a break from the first on. If a text holds <1> and
        // <3>, used stops at 1 and the loop below reports the gap before <3>. Order and repetition
        // in the text do not matter.
        int used = 0;
        while (used < 5 && text.contains(QStringLiteral("<%1>").arg(used + 1)))
            ++used;
        for (int i = used + 1; i <= 5; ++i) {
            if (text.contains(QStringLiteral("<%1>").arg(i)))
                problems << where + QStringLiteral("gap before <%1>").arg(i);
        }
    }
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave the
    // collecting handler in place for the later tests.
    qInstallMessageHandler(previous);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
}

// Two kinds of gap differ in the log line. A registered value with an empty text logs an extra
// number in brackets after the function name; a value with no entry at all logs none. Both return
// an empty string.
void TestCommonCatalogue::missingEntries_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("debugLine"); // a regular expression

    QTest::newRow("success has an empty text")
        << QVariant::fromValue(QVZ_SUCCESS) << QStringLiteral("^\\[getQvzRetMsg\\]\\(\\d+\\) No Regist String : 0$");
    QTest::newRow("snapshot code has an empty text")
        << QVariant::fromValue(QVZ_ERR_SNAPFILE_WARDATA)
        << QStringLiteral("^\\[getQvzRetMsg\\]\\(\\d+\\) No Regist String : 805306372$");
    QTest::newRow("search requests received: no entry")
        << QVariant::fromValue(QVZ_NTWK_SEARCHREQ_RECV)
        << QStringLiteral("^\\[getQvzRetMsg\\]No Regist String : 1342504961$");
    QTest::newRow("general error 6: no entry") << QVariant::fromValue(static_cast<_eGeneralError>(6))
                                               << QStringLiteral("^\\[getGeneralErrorMsg\\]No Regist String : 6$");
    QTest::newRow("firmware message past the end") << QVariant::fromValue(static_cast<eFwupMessageType>(23))
                                                   << QStringLiteral("^\\[getFwupMessageStr\\]No Regist String : 23$");
    QTest::newRow("cancel message -1") << QVariant::fromValue(static_cast<eCancelMessageType>(-1))
                                       << QStringLiteral("^\\[getCancelMessageStr\\]No Regist String : -1$");
    QTest::newRow("history 1") << QVariant::fromValue(static_cast<eHistoryMsg>(1))
                               << QStringLiteral("^\\[getHistoryMsg\\]No Regist String : 1$");
}

void TestCommonCatalogue::missingEntries()
{
    QFETCH(QVariant, value);
    QFETCH(QString, debugLine);
    // The expectation must be set before the call that logs. Qt Test also fails the test if the
    // announced line never arrives, so this checks that the gap is logged, not just tolerated.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(debugLine));
    QCOMPARE(CStringResorceCommon::getMsgString(value, "1"), QString());
}

// The first argument pairs a text with its marker count. A count of 6 or -1 is refused with a log
// line and an empty result, while 5 is the highest one shown to work.
void TestCommonCatalogue::createMsgStringRejectsBadCounts()
{
    const QStringList args{"a", "b", "c", "d", "e", "f"};
    QTest::ignoreMessage(QtDebugMsg, "[createMsgString]param num lack : 6");
    QCOMPARE(CStringResorceCommon::createMsgString({"%1%2%3%4%5%6", 6}, args), QString());
    QTest::ignoreMessage(QtDebugMsg, "[createMsgString]param num lack : -1");
    QCOMPARE(CStringResorceCommon::createMsgString({"%1", -1}, args), QString());
    // args holds six entries but the count is 5, so "f" is left out and the reversed markers give
    // "edcba".
    QCOMPARE(CStringResorceCommon::createMsgString({"%5%4%3%2%1", 5}, args), QStringLiteral("edcba"));
    // Missing arguments read as empty texts rather than past the end.
    QCOMPARE(CStringResorceCommon::createMsgString({"[%1][%2]", 2}, {"a"}), QStringLiteral("[a][]"));
}

// A type without a table throws instead of returning an empty text, and so does an invalid
// variant. The string "eQvzRet" throws too, because the variant's type decides and not its
// content.
void TestCommonCatalogue::unregisteredTypesThrow()
{
    QVERIFY_EXCEPTION_THROWN(CStringResorceCommon::getMsgString(QVariant(int(2))), std::out_of_range);
    QVERIFY_EXCEPTION_THROWN(CStringResorceCommon::getMsgString(QVariant()), std::out_of_range);
    QVERIFY_EXCEPTION_THROWN(CStringResorceCommon::getMsgString(QVariant(QStringLiteral("eQvzRet"))),
                             std::out_of_range);
    // The file filter type is registered, yet a kind past its last value 2 throws as well. That
    // differs from the enumerations in missingEntries, where an unknown value logs a line and
    // returns an empty text.
    QVERIFY_EXCEPTION_THROWN(
        CStringResorceCommon::getMsgString(QVariant::fromValue(static_cast<eFileselectDialogFilterType>(3))),
        std::out_of_range);
}

// Needs the environment variable MESHLOOK_BIN_DIR to name the directory that holds the compiled
// translation Meshlook_en.qm. Without it the test fails rather than being skipped.
void TestCommonCatalogue::englishTranslation()
{
    const QString dir = qEnvironmentVariable("MESHLOOK_BIN_DIR");
    QVERIFY2(!dir.isEmpty(), "MESHLOOK_BIN_DIR is not set");
    QTranslator translator;
    QVERIFY2(translator.load(dir + QStringLiteral("/Meshlook_en.qm")), qPrintable(dir));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    // The same variant is used before and after the translator is removed. Its text must change
    // both ways, so the catalogue has to translate on each call and must not keep a text from an
    // earlier language.
    const QVariant timeout = QVariant::fromValue(QVZ_ERR_NTWK_TIMEOUT);
    QCOMPARE(CStringResorceCommon::getMsgString(timeout), QStringLiteral("Timeout"));
    QCOMPARE(CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_RESULT_FAILED_REASON), "x"),
             QStringLiteral("Failed\n(x)"));
    QCOMPARE(CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_PROGRESS), "10", "3", "7"),
             QStringLiteral("Updating device 3 of 10... (7 remaining)"));
    QCOMPARE(CStringResorceCommon::getMsgString(QVariant::fromValue(FILESELECT_FILTER_CONFIG)),
             QStringLiteral("conf files (*.conf);;Text files (*.txt);;All files (*.*)"));

    // Every catalogue text has an English translation: nothing Japanese is left.
    const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    // The pattern covers kana, kanji and Japanese punctuation as well as full-width forms such as
    // the wide brackets, so a half-translated text is found too.
    QStringList untranslated;
    for (const QVariant &value : allCatalogueValues()) {
        const QString text = fiveArgs(value);
        // An empty result counts as untranslated, since it would otherwise pass the search for
        // Japanese characters.
        if (text.isEmpty() || text.contains(japanese))
            untranslated << QStringLiteral("%1 %2: %3").arg(value.typeName()).arg(value.toInt()).arg(text);
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join('\n')));

    // Removing the translator sends Qt a language change and brings the source texts back; the
    // last check confirms this, so that a later test would start from Japanese.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QCOMPARE(CStringResorceCommon::getMsgString(timeout), QStringLiteral("タイムアウト"));
}

// Runs the tests under a QCoreApplication, which the translator calls need, without any GUI. The
// moc include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCommonCatalogue)
#include "tst_common_catalogue.moc"
