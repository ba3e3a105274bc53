// The texts and the progress arithmetic of a batch firmware run: the bar through a
// whole run for small and large runs and a transfer without a total, the result
// texts with their failure reasons, the text-log entries and the end counts.

#include "agents/FwHeaderCheck.h"
#include "agents/SlavesFwupMessages.h"
#include "common/CStringResorceCommon.h"

#include <QtTest>

namespace {

// Checks the texts and the bar arithmetic of a batch firmware run by calling the functions
// directly, with no worker, network or file. The bar tests feed statuses and transfer reports in
// the order of a run and carry the returned bar value into the next call. The text tests build one
// result or one agent by hand and compare the wording. The end tests build a list of agents that
// differ only in status, count it, and ask whether the run has ended and how it is summed up.
StQvzRetWithSwitchResult Result(quint32 program, int switchResult, int general)
{
    StQvzRetWithSwitchResult r;
    r.eQvzRet = static_cast<EQvzRet>(program);
    r.eSwitchResult = static_cast<_eSwitchResult>(switchResult);
    r.eGeneralError = static_cast<_eGeneralError>(general);
    return r;
}

// Only the status is set, as the counting tests vary nothing else.
_FwupDispInfo Agent(SLAVES_FWUPDATE_STATUS status)
{
    _FwupDispInfo agent;
    agent.status = status;
    return agent;
}

} // namespace

class TestAgentsFwTexts : public QObject
{
    Q_OBJECT

private slots:
    void barThroughARun_data();
    void barThroughARun();
    void failedTransferNeverMovesTheBarBack();
    void resultText_data();
    void resultText();
    void logEntry_data();
    void logEntry();
    void endCounts_data();
    void endCounts();
};

void TestAgentsFwTexts::barThroughARun_data()
{
    QTest::addColumn<int>("agents");
    // Total is the number of reports in one agent's transfer, not in the whole run.
    QTest::addColumn<int>("total");          // reports of each transfer
    QTest::addColumn<int>("afterTransfers"); // when every agent is transferred (2)
    QTest::addColumn<int>("afterChecking");  // when confirmation began (6)
    QTest::addColumn<int>("afterConfirmed"); // when every agent is completed (7)
    QTest::newRow("N 1") << 1 << 10 << 50 << 50 << 100;
    // Each agent has two halves of 50 / 3 = 16, rounded down. Three transfers give 48,
    // confirmation lifts the bar to 50, and three completions give 98; the rounding loss is not
    // made up.
    QTest::newRow("N 3") << 3 << 7 << 48 << 50 << 98;
    // From 51 agents on the share is 0 or 1: only the fixed steps move the bar.
    QTest::newRow("N 51") << 51 << 20 << 0 << 50 << 50;
    QTest::newRow("N 150") << 150 << 20 << 0 << 50 << 50;
    // Without a total no share can be worked out, so the transfers leave the bar at 0.
    // Confirmation still sets 50 and the completions add 3 × 16.
    QTest::newRow("N 3, transfer total 0") << 3 << 0 << 0 << 50 << 98;
}

void TestAgentsFwTexts::barThroughARun()
{
    QFETCH(int, agents);
    QFETCH(int, total);
    QFETCH(int, afterTransfers);
    QFETCH(int, afterChecking);
    QFETCH(int, afterConfirmed);
    CQvzFwupReplyProgress progress;
    int bar = 0;
    int last = 0;
    // Holds the rule for the whole run: the bar never falls and never passes 100. A failed check
    // returns from the lambda only, leaving bar and last at their former values.
    auto step = [&](int next) {
        QVERIFY2(next >= last, "the bar went back");
        QVERIFY(next <= 100);
        last = bar = next;
    };
    for (int a = 0; a < agents; ++a) {
        // One progress object serves all agents in turn, so each transfer must start from a fresh
        // total, or the next agent's share would be counted from the last one's reports.
        progress.SetMax(total);
        step(QvzFwupBarAfterStatus(bar, SLAVES_FWUP_TRANSFERRING, agents));
        // With a total of 0 the loop still sends three reports, to show that they move nothing and
        // that the percentage is -1, meaning unknown.
        for (int r = 1; r <= qMax(total, 3); ++r) {
            // Add returns the step to add to the bar, not a new bar position, while r is the
            // running count within the transfer.
            step(bar + progress.Add(r, agents));
            if (total == 0)
                QCOMPARE(progress.Percent(r), -1);
        }
        // The reports have already brought in the agent's transfer half, so this status must not
        // add it a second time.
        step(QvzFwupBarAfterStatus(bar, SLAVES_FWUP_TRANSFERRED, agents));
    }
    QCOMPARE(bar, afterTransfers);
    // The first agent to reach this status lifts the bar to 50; the others must leave it there.
    for (int a = 0; a < agents; ++a)
        step(QvzFwupBarAfterStatus(bar, SLAVES_FWUP_CHECKING_REVISION, agents));
    QCOMPARE(bar, afterChecking);
    for (int a = 0; a < agents; ++a)
        step(QvzFwupBarAfterStatus(bar, SLAVES_FWUP_COMPLETED, agents));
    QCOMPARE(bar, afterConfirmed);
    // A report beyond the total moves nothing; the cell's percentage stays at 100.
    progress.SetMax(4);
    // Report 5 of 4 is past the end and adds no step. Likewise 5 / 4 would be 125 percent and is
    // held at 100.
    QCOMPARE(progress.Add(5, 1), 0);
    QCOMPARE(progress.Percent(2), 50);
    QCOMPARE(progress.Percent(5), 100);
}

void TestAgentsFwTexts::failedTransferNeverMovesTheBarBack()
{
    // Three agents: the first completes its transfer half, the second fails half-way.
    int bar = QvzFwupBarAfterStatus(16, SLAVES_FWUP_TRANSFERRED, 3);
    QCOMPARE(bar, 16);
    // The bar stands at 23, 7 into the second agent's transfer half. The failure fills that half
    // up to 2 × 16 = 32 instead of dropping the 7.
    bar = QvzFwupBarAfterFailedReport(bar + 7, 3);
    QCOMPARE(bar, 32);
    // The failed agent will not be confirmed, so its other half of 16 is added at once: 32 + 16 =
    // 48.
    bar = QvzFwupBarAfterStatus(bar, SLAVES_FWUP_FAILED, 3);
    QCOMPARE(bar, 48);
    // A failure report with a half share of 1 changes nothing.
    QCOMPARE(QvzFwupBarAfterFailedReport(7, 40), 7);
    // An abort ends the bar at 100 wherever it stood.
    QCOMPARE(QvzFwupBarAfterStatus(70, SLAVES_FWUP_ABORTED, 3), 100);
}

void TestAgentsFwTexts::resultText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<StQvzRetWithSwitchResult>("result");
    QTest::addColumn<QString>("text");
    // All three codes are zero; used for the statuses whose text doesn't depend on the result.
    const StQvzRetWithSwitchResult none = Result(0, 0, 0);
    QTest::newRow("waiting") << 0 << none << "待機中";
    QTest::newRow("transferring") << 1 << none << "ファイル転送中\n(0%)";
    QTest::newRow("transferred") << 2 << none << "転送完了";
    QTest::newRow("transferred, no check") << 3 << none << "転送完了";
    // Two causes are set at once, and the switch's own answer wins over the time-out code.
    QTest::newRow("switch result before program code")
        << 4 << Result(0x50000002, 1, 0) << "失敗\n(他の処理を実行中)";
    // The program code is the same -1 as in the network error row below. The general error tells
    // them apart: when it is not zero, it is named with its number.
    QTest::newRow("file cannot be opened") << 4 << Result(static_cast<quint32>(-1), 0, 3)
                                           << "失敗\n(アプリケーションエラー(3))";
    QTest::newRow("time-out") << 4 << Result(0x50000002, 0, 0) << "失敗\n(タイムアウト)";
    QTest::newRow("network error") << 4 << Result(static_cast<quint32>(-1), 0, 0) << "失敗\n(ネットワークエラー)";
    QTest::newRow("aborted") << 5 << none << "中断";
    QTest::newRow("checking") << 6 << none << "リビジョン確認中";
    QTest::newRow("completed") << 7 << none << "完了";
    // Its image arrived before the abort: what the switch holds, not the abort.
    QTest::newRow("aborted in check") << 8 << none << "転送完了";
    // A skipped agent shows the same text before and after it is closed, so the cell doesn't
    // change between 9 and 10.
    QTest::newRow("same revision") << 9 << none << "未実施";
    QTest::newRow("not executed") << 10 << none << "未実施";
    // This status and the next two share the first line, since the image did arrive; the second
    // line says why the revision is not confirmed.
    QTest::newRow("mismatch") << 11 << none << "転送のみ完了\n(リビジョン不一致)";
    QTest::newRow("unread") << 12 << none << "転送のみ完了\n(リビジョン取得失敗)";
    QTest::newRow("file revision unknown") << 13 << none << "転送のみ完了\n(ファイルリビジョン不明)";
    // 14 lies past the last status and must give an empty text rather than that of a neighbour.
    QTest::newRow("no such status") << 14 << none << "";
}

void TestAgentsFwTexts::resultText()
{
    QFETCH(int, status);
    QFETCH(StQvzRetWithSwitchResult, result);
    QFETCH(QString, text);
    QCOMPARE(QvzFwupResultMsg(static_cast<SLAVES_FWUPDATE_STATUS>(status), result), text);
}

void TestAgentsFwTexts::logEntry_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fileRevision");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("lines");
    const QString bad = QvzFwBadFileText();
    // The start of a transfer also opens the agent's update, so it writes two entries, the first
    // with the revision the switch had before.
    QTest::newRow("transfer starts: two lines")
        << 1 << "Rev.1.02.03" << ""
        << QStringList{"sw-1 Rev.1.00.00の更新を開始しました。", "sw-1への/fw/a.bin (Rev.1.02.03) の転送を開始しました。"};
    // A label, when there is one, takes the place of the system name.
    QTest::newRow("label names the agent") << 2 << "Rev.1.02.03" << "Rack"
                                           << QStringList{"Rackへの/fw/a.bin (Rev.1.02.03) の転送が完了しました。"};
    // The bad-file text is not printed as a revision; the entry says that the revision is unknown.
    QTest::newRow("unknown file revision")
        << 13 << bad << "" << QStringList{"sw-1への/fw/a.bin (リビジョン不明) の転送が完了しました。"};
    QTest::newRow("transferred without confirmation")
        << 3 << "Rev.1.02.03" << "" << QStringList{"sw-1への/fw/a.bin (Rev.1.02.03) の転送が完了しました。"};
    QTest::newRow("failed") << 4 << "Rev.1.02.03" << ""
                            << QStringList{"sw-1への/fw/a.bin (Rev.1.02.03) の転送に失敗しました。（理由：タイムアウト）"};
    QTest::newRow("aborted") << 5 << "Rev.1.02.03" << "" << QStringList{"sw-1のファームウェア更新を中止しました。"};
    QTest::newRow("aborted after its transfer")
        << 8 << "Rev.1.02.03" << ""
        << QStringList{"sw-1のファームウェア更新を中止しました。", "sw-1の更新後のリビジョンを確認できませんでした。"};
    // The entry names the revision read after the update, 1.02.04, not that of the file, 1.02.03.
    // The two differ in the test agent so that a mix-up would show.
    QTest::newRow("completed") << 7 << "Rev.1.02.03" << "" << QStringList{"sw-1は Rev.1.02.04 に更新されました。"};
    QTest::newRow("skipped") << 9 << "Rev.1.02.03" << ""
                             << QStringList{"sw-1 と /fw/a.bin (Rev.1.02.03) がリビジョン一致のため、更新をスキップしました。"};
    QTest::newRow("mismatch")
        << 11 << "Rev.1.02.03" << ""
        << QStringList{"sw-1の更新後のリビジョンとしてRev.1.02.04を検出しましたが、転送したファイルのリビジョン(Rev.1.02.03)とは異なっています。"};
    QTest::newRow("unread") << 12 << "Rev.1.02.03" << "" << QStringList{"sw-1の更新後のリビジョンを確認できませんでした。"};
    QTest::newRow("checking writes nothing") << 6 << "Rev.1.02.03" << "" << QStringList();
    // The skip was already logged at status 9, so closing it must not log it again.
    QTest::newRow("closing a skip writes nothing") << 10 << "Rev.1.02.03" << "" << QStringList();
}

void TestAgentsFwTexts::logEntry()
{
    QFETCH(int, status);
    QFETCH(QString, fileRevision);
    QFETCH(QString, label);
    QFETCH(QStringList, lines);
    _FwupDispInfo agent;
    agent.systemName = QStringLiteral("sw-1");
    agent.label = label;
    agent.revisionBefore = QStringLiteral("Rev.1.00.00");
    agent.revisionAfter = QStringLiteral("Rev.1.02.04");
    agent.filePath = QStringLiteral("/fw/a.bin");
    agent.fileRevision = fileRevision;
    // Each row gets the time-out result, but only the failed row prints it as a reason. The status
    // goes in as an argument, so the agent's own status field is left alone.
    agent.result = Result(0x50000002, 0, 0);
    QCOMPARE(QvzFwupLogMessages(agent, static_cast<SLAVES_FWUPDATE_STATUS>(status)), lines);
}

void TestAgentsFwTexts::endCounts_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QList<int>>("counts"); // completed, transfer only, failed, aborted, not executed
    QTest::addColumn<QString>("summary");
    using L = QList<int>;
    QTest::newRow("all skipped") << L{10, 10} << true << L{0, 0, 0, 0, 2}
                                 << "ファームウェアの更新が完了しました。（完了：0台、転送のみ完了：0台、失敗：0台、未実施：2台）";
    // 7 and 3 are the two completed: a transfer that was not to be confirmed counts as done. 11,
    // 12 and 13 are the three transfer-only agents, in line with their result texts.
    QTest::newRow("mixed") << L{7, 3, 4, 11, 12, 13, 10} << true << L{2, 3, 1, 0, 1}
                           << "ファームウェアの更新が完了しました。（完了：2台、転送のみ完了：3台、失敗：1台、未実施：1台）";
    // An agent whose image arrived before the abort counts as transferred only.
    QTest::newRow("aborted with transferred agents") << L{8, 8, 5} << true << L{0, 2, 0, 1, 0}
                                                     << "ファームウェアの更新が中断されました。（完了：0台、転送のみ完了：2台、失敗：0台、未実施：0台、中断：1台）";
    // No agent has status 5, so the aborted count is 0, yet the summary must still say that the
    // run was aborted. Status 8 alone is enough to show it.
    QTest::newRow("aborted after every transfer") << L{8, 10, 8} << true << L{0, 2, 0, 0, 1}
                                                  << "ファームウェアの更新が中断されました。（完了：0台、転送のみ完了：2台、失敗：0台、未実施：1台、中断：0台）";
    // The same status 2 counts as transferred only when another agent was aborted, and not at all
    // in the next row. The count of one agent thus depends on the whole list.
    QTest::newRow("aborted, a transferred agent not closed yet") << L{2, 5} << false << L{0, 1, 0, 1, 0} << "";
    QTest::newRow("transferred, no abort: still running") << L{2, 7} << false << L{1, 0, 0, 0, 0} << "";
    QTest::newRow("checking: still running") << L{6, 7} << false << L{1, 0, 0, 0, 0} << "";
    // Already applied, not closed yet: the run's last report is still to come.
    QTest::newRow("skip not closed: still running") << L{9, 7} << false << L{1, 0, 0, 0, 1} << "";
    // The abort closes it too: the end waits for that report.
    QTest::newRow("aborted with a skip not closed") << L{9, 5} << false << L{0, 0, 0, 1, 1} << "";
    // With no agent left to wait for, an empty list counts as ended, with zeros throughout.
    QTest::newRow("empty run") << L{} << true << L{0, 0, 0, 0, 0}
                               << "ファームウェアの更新が完了しました。（完了：0台、転送のみ完了：0台、失敗：0台、未実施：0台）";
}

void TestAgentsFwTexts::endCounts()
{
    QFETCH(QList<int>, statuses);
    QFETCH(bool, ended);
    QFETCH(QList<int>, counts);
    QFETCH(QString, summary);
    FwupDispList list;
    for (int status : statuses)
        list.append(Agent(static_cast<SLAVES_FWUPDATE_STATUS>(status)));
    const StQvzFwupCounts c = QvzFwupCount(list);
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    QCOMPARE((QList<int>{c.completed, c.transferOnly, c.failed, c.aborted, c.notExecuted}), counts);
    QCOMPARE(QvzFwupEnded(list), ended);
    // The summary is compared only for an ended run; the other rows leave that column empty.
    if (ended)
        QCOMPARE(QvzFwupSummary(c), summary);
}

// As there is no event loop work or window here, a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestAgentsFwTexts)
#include "tst_agents_fwtexts.moc"
