// The VLAN collection before the whole map: which devices are read and in what
// order, the box's end when the readings end, Cancel, keys and window closes that
// must not end it, and a run ended from outside: the collector is always waited for
// before it goes.

#include "FakeToolsHost.h"

#include "tools/CWholeMapVlanIdUpdateMessageDialog.h"
#include "views/QvzUserDialogs.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QKeySequence>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

QByteArray Mac(int n)
{
    QByteArray mac = QByteArray::fromHex("025c00000000");
    mac[5] = char(n);
    return mac;
}

struct StRow {
    int parent;
    int mac;
    ENetWorkStatus status;
};

} // namespace

Q_DECLARE_METATYPE(StRow)

class TestVlanCollect : public QObject
{
    Q_OBJECT

private slots:
    // Reference node (2) first, then the rows in order, each MAC once; the
    // interface's own MAC (1) and rows of status 2 and 4 are never read.
    void readOrder_data()
    {
        QTest::addColumn<QList<StRow>>("rows");
        QTest::addColumn<QList<QByteArray>>("started");
        QTest::newRow("reference first, interface skipped")
            << QList<StRow>{{1, 2, NETWORK_STATUS_OK}, {2, 3, NETWORK_STATUS_OK}, {3, 4, NETWORK_STATUS_OK}}
            << QList<QByteArray>{Mac(2), Mac(3), Mac(4)};
        QTest::newRow("mismatched and lacking rows skipped")
            << QList<StRow>{{2, 3, NETWORK_STATUS_MODEL_UNMATCH}, {2, 4, NETWORK_STATUS_LACK}, {2, 5, NETWORK_STATUS_UNKNOW},
                            {2, 6, NETWORK_STATUS_PORT_UNMATCH}}
            << QList<QByteArray>{Mac(2), Mac(5), Mac(6)};
        QTest::newRow("a device in several rows is read once")
            << QList<StRow>{{2, 3, NETWORK_STATUS_OK}, {3, 2, NETWORK_STATUS_OK}, {4, 3, NETWORK_STATUS_OK},
                            {1, 4, NETWORK_STATUS_OK}}
            << QList<QByteArray>{Mac(2), Mac(3), Mac(4)};
        QTest::newRow("reference node absent") << QList<StRow>{{7, 8, NETWORK_STATUS_OK}} << QList<QByteArray>{Mac(8)};
        QTest::newRow("empty tree") << QList<StRow>{} << QList<QByteArray>{};
        QTest::newRow("interface as the only device") << QList<StRow>{{2, 1, NETWORK_STATUS_OK}}
                                                       << QList<QByteArray>{Mac(2)};
    }
    void readOrder()
    {
        QFETCH(QList<StRow>, rows);
        QFETCH(QList<QByteArray>, started);
        FakeToolsHost host;
        host.looksPerRead = 2;
        for (const StRow &row : rows)
            host.AddRow(Mac(row.parent), 1, Mac(row.mac), row.status);
        CWholeMapVlanIdUpdateMessageDialog box(host);
        QVERIFY(box.ShowDialog(Mac(1), Mac(2)));
        QCOMPARE(host.Started(), started);
        QVERIFY(!box.Collector());
        QCOMPARE(host.stopLooks.load(), 0);
    }

    void boxForm()
    {
        FakeToolsHost host;
        host.looksPerRead = 1000000;
        host.AddRow(Mac(1), 1, Mac(2));
        CWholeMapVlanIdUpdateMessageDialog box(host);
        QCOMPARE(box.windowTitle(), QStringLiteral("VLAN情報の取得中"));
        QCOMPARE(box.windowFlags(), Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        QCOMPARE(box.CancelButton()->text(), QStringLiteral("キャンセル"));
        QCOMPARE(box.CancelButton()->geometry(), QRect(280, 90, 100, 23));
        bool grabbed = false;
        QTimer::singleShot(0, &box, [&] {
            grabbed = box.grab().save(qEnvironmentVariable("MESHLOOK_BIN_DIR", QDir::tempPath())
                                      + QStringLiteral("/tst_tools_vlancollect_box.png"));
            box.CancelButton()->click();
            QVERIFY(!box.CancelButton()->isEnabled());
            QCOMPARE(box.cursor().shape(), Qt::WaitCursor);
        });
        QVERIFY(!box.ShowDialog(Mac(1), Mac(2)));
        QVERIFY(grabbed);
        QVERIFY(host.stopLooks.load() > 0);
        QCOMPARE(box.cursor().shape(), Qt::ArrowCursor);
    }

    // Cancel while readings are still being started: no further device is started.
    void cancelStopsStarting()
    {
        FakeToolsHost host;
        host.looksPerRead = 1000000;
        for (int i = 3; i < 20; ++i)
            host.AddRow(Mac(2), 1, Mac(i));
        CWholeMapVlanIdUpdateMessageDialog box(host);
        host.onStart = [&box](int started) {
            if (started == 3)
                box.Collector()->Canceled();
        };
        QVERIFY(!box.ShowDialog(Mac(1), Mac(2)));
        QCOMPARE(host.Started(), (QList<QByteArray>{Mac(2), Mac(3), Mac(4)}));
        QVERIFY(host.stopLooks.load() > 0);
    }

    // Nothing but the end of the collection ends the box: no key, no close of the
    // window (Alt+F4 or the window manager's button), no reject. The readings are
    // neither stopped nor cut short, and the box then ends with the collection done.
    void onlyTheCollectionEndsTheBox_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Escape") << "Esc";
        QTest::newRow("Return") << "Return";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Space") << "Space";
        QTest::newRow("Alt+F4 key") << "Alt+F4";
        QTest::newRow("window closed") << "close";
        QTest::newRow("rejected") << "reject";
    }
    void onlyTheCollectionEndsTheBox()
    {
        QFETCH(QString, action);
        FakeToolsHost host;
        host.holdReads = true;
        host.AddRow(Mac(1), 1, Mac(2));
        CWholeMapVlanIdUpdateMessageDialog box(host);
        bool stillOpen = false;
        QTimer::singleShot(0, &box, [&] {
            if (action == QLatin1String("close")) {
                box.close();
            } else if (action == QLatin1String("reject")) {
                box.reject();
            } else {
                const QKeySequence keys(action);
                QTest::keyClick(&box, Qt::Key(keys[0] & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(keys[0] & Qt::KeyboardModifierMask));
            }
            QCoreApplication::processEvents();
            stillOpen = box.isVisible();
            host.holdReads = false;
        });
        QVERIFY(box.ShowDialog(Mac(1), Mac(2)));
        QVERIFY(stillOpen);
        QCOMPARE(host.stopLooks.load(), 0);
        QCOMPARE(host.Started(), QList<QByteArray>{Mac(2)});
    }

    // A run that ends without the collector's report (a harness rejects the box at
    // once): the collector is cancelled and has ended before it is deleted.
    void runEndedFromOutside()
    {
        QList<QJsonObject> events;
        CQvzScriptedUserDialogs dialogs([&events](const QJsonObject &event) { events.append(event); });
        SetQvzUserDialogs(&dialogs);
        FakeToolsHost host;
        host.looksPerRead = 5;
        host.AddRow(Mac(1), 1, Mac(2));
        {
            CWholeMapVlanIdUpdateMessageDialog box(host);
            QVERIFY(!box.ShowDialog(Mac(1), Mac(2)));
            QVERIFY(!box.Collector());
        }
        SetQvzUserDialogs(nullptr);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value(QStringLiteral("title")).toString(), QStringLiteral("VLAN情報の取得中"));
    }

    // The collector on its own: a run ends with Finished once the readings have ended.
    void collectorSignals()
    {
        FakeToolsHost host;
        host.looksPerRead = 3;
        host.AddRow(Mac(1), 1, Mac(2));
        CWholeMapVlanIdUpdateConfirmThread collector(Mac(1), Mac(2), host, nullptr);
        QSignalSpy finished(&collector, &CWholeMapVlanIdUpdateConfirmThread::Finished);
        QSignalSpy cancelled(&collector, &CWholeMapVlanIdUpdateConfirmThread::CancelCompleted);
        collector.StartRequest();
        QVERIFY(collector.wait(30000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(cancelled.count(), 0);
        QCOMPARE(collector.StartedCount(), 1);
    }
};

QTEST_MAIN(TestVlanCollect)
#include "tst_tools_vlancollect.moc"
