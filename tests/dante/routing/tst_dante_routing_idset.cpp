// Routing id sets: fixed-size bit sets of ids counted from 1.

#include "dante/src/routing/routing_model_idset.h"

#include <QtTest>

namespace {

// An id set over storage of its own, freed on the way out.
struct IdSet
{
    // With no storage passed in, the set allocates its own, with 8 ids to a byte. Keep the
    // parentheses when calling this: IdSet{2} would pick the constructor below and make a set that
    // holds id 2.
    explicit IdSet(uint16_t bytes) { drm_idset_initialise(&set, bytes, nullptr); }
    IdSet(std::initializer_list<int> ids, uint16_t bytes = 2) : IdSet(bytes)
    {
        for (int id : ids)
            drm_idset_add(&set, static_cast<uint16_t>(id));
    }
    ~IdSet() { drm_idset_free(&set); }
    // A copy would share the storage, and both destructors would free it.
    IdSet(const IdSet &) = delete;
    IdSet &operator=(const IdSet &) = delete;

    // Asks for membership id by id instead of relying on num_ids, so that a test can check
    // contents and count separately. The int counter does not wrap, even for a max_id of 65535.
    QList<int> Ids() const
    {
        QList<int> ids;
        for (int id = 1; id <= set.max_id; ++id) {
            if (drm_idset_contains(&set, static_cast<uint16_t>(id)))
                ids.append(id);
        }
        return ids;
    }

    drm_idset_t set;
};

} // namespace

// Adding or removing one id returns 1 if the set changed, while the range and set operations
// return the resulting count. Lookups can use 0 for "no id" because ids start at 1.
class TestDanteRoutingIdset : public QObject
{
    Q_OBJECT

private slots:
    void bounds();
    void iteration();
    void ranges();
    void equalsAndCopy();
    void algebra_data();
    void algebra();
    void fromArray_data();
    void fromArray();
    void storage();
};

void TestDanteRoutingIdset::bounds()
{
    IdSet ids(2);
    QCOMPARE(int(ids.set.max_id), 16);
    QCOMPARE(int(ids.set.num_bytes), 2);
    QCOMPARE(drm_idset_add(&ids.set, 17), 0);
    QCOMPARE(drm_idset_add(&ids.set, 0), 0);
    QCOMPARE(drm_idset_add(&ids.set, 16), 1);
    QCOMPARE(drm_idset_add(&ids.set, 16), 0);
    QCOMPARE(drm_idset_add(&ids.set, 1), 1);
    // Id n is bit (n − 1) % 8 of byte (n − 1) / 8: id 1 gives 0x01 in the first byte and id 16
    // gives 0x80 in the second. The repeated add of 16 must not have raised the count to 3.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(ids.set.bytes), 2).toHex(), QByteArray("0180"));
    QCOMPARE(int(ids.set.num_ids), 2);
    QVERIFY(!drm_idset_contains(&ids.set, 0));
    QVERIFY(!drm_idset_contains(&ids.set, 17));
    QCOMPARE(drm_idset_remove(&ids.set, 5), 0);
    QCOMPARE(int(ids.set.num_ids), 2);
    QCOMPARE(drm_idset_remove(&ids.set, 0), 0);
    QCOMPARE(drm_idset_remove(&ids.set, 17), 0);
    QCOMPARE(drm_idset_remove(&ids.set, 16), 1);
    QCOMPARE(int(ids.set.num_ids), 1);
    drm_idset_clear(&ids.set);
    QCOMPARE(int(ids.set.num_ids), 0);
    QVERIFY(!drm_idset_contains(&ids.set, 1));
}

void TestDanteRoutingIdset::iteration()
{
    IdSet ids({3, 4, 5, 9});
    QCOMPARE(int(ids.set.num_ids), 4);
    QCOMPARE(int(drm_idset_get_nth_element(&ids.set, 0)), 3);
    QCOMPARE(int(drm_idset_get_nth_element(&ids.set, 3)), 9);
    QCOMPARE(int(drm_idset_get_nth_element(&ids.set, 4)), 0);
    QCOMPARE(int(drm_idset_get_next_in_set(&ids.set, 0)), 3);
    QCOMPARE(int(drm_idset_get_next_in_set(&ids.set, 5)), 9);
    QCOMPARE(int(drm_idset_get_next_in_set(&ids.set, 9)), 0);
    QCOMPARE(int(drm_idset_get_range_end(&ids.set, 3)), 5);
    QCOMPARE(int(drm_idset_get_range_end(&ids.set, 9)), 9);

    QList<QPair<int, int>> runs;
    uint16_t from = 0;
    uint16_t to = 0;
    // The search begins after from, which the call then overwrites. Moving it to the run's end
    // gets past that run: from 0 it finds 3 to 5, and from 5 it finds 9 to 9.
    while (drm_idset_get_next_range(&ids.set, &from, &to)) {
        runs.append({from, to});
        from = to;
    }
    QCOMPARE(runs, (QList<QPair<int, int>>{{3, 5}, {9, 9}}));
    QCOMPARE(int(from), 9); // left as it was when no run follows

    // A run that reaches the last id has no clear bit after it, so the search has to stop at
    // max_id.
    IdSet full({15, 16});
    QCOMPARE(int(drm_idset_get_range_end(&full.set, 15)), 16);
}

void TestDanteRoutingIdset::ranges()
{
    IdSet ids(2);
    // The result is the size of the whole set, not the number added: adding 2 to 5 brings in two
    // ids and gives 5. Ends outside the set are clipped, so 0 to 3 starts at 1 and 14 to 40 stops
    // at 16.
    QCOMPARE(int(drm_idset_add_range(&ids.set, 0, 3)), 3);
    QCOMPARE(ids.Ids(), (QList<int>{1, 2, 3}));
    QCOMPARE(int(drm_idset_add_range(&ids.set, 2, 5)), 5);
    QCOMPARE(int(drm_idset_add_range(&ids.set, 14, 40)), 8);
    QCOMPARE(ids.Ids(), (QList<int>{1, 2, 3, 4, 5, 14, 15, 16}));
    QCOMPARE(int(drm_idset_remove_range(&ids.set, 0, 2)), 6);
    QCOMPARE(int(drm_idset_remove_range(&ids.set, 6, 13)), 6);
    QCOMPARE(int(drm_idset_remove_range(&ids.set, 15, 0xFFFF)), 4);
    QCOMPARE(ids.Ids(), (QList<int>{3, 4, 5, 14}));
}

void TestDanteRoutingIdset::equalsAndCopy()
{
    IdSet a({1, 7, 12});
    IdSet b({12, 7, 1});
    IdSet c({1, 7});
    QVERIFY(drm_idset_equals(&a.set, &b.set));
    QVERIFY(!drm_idset_equals(&a.set, &c.set));
    QCOMPARE(drm_idset_copy(&c.set, &a.set), 1);
    QVERIFY(drm_idset_equals(&a.set, &c.set));
    QCOMPARE(int(c.set.num_ids), 3);
}

void TestDanteRoutingIdset::algebra_data()
{
    QTest::addColumn<QList<int>>("a");
    QTest::addColumn<int>("aBytes");
    QTest::addColumn<QList<int>>("b");
    QTest::addColumn<int>("bBytes");
    QTest::addColumn<QList<int>>("unionIds");
    QTest::addColumn<QList<int>>("intersection");
    QTest::addColumn<QList<int>>("difference");
    QTest::newRow("same size") << QList<int>{1, 2, 9} << 2 << QList<int>{2, 3, 9, 16} << 2
                               << QList<int>{1, 2, 3, 9, 16} << QList<int>{2, 9} << QList<int>{1};
    // Here a has one byte and ends at id 8, so 12 cannot be added.
    QTest::newRow("b larger: a gains nothing past its max")
        << QList<int>{1, 8} << 1 << QList<int>{8, 12} << 2 << QList<int>{1, 8} << QList<int>{8} << QList<int>{1};
    // The second byte of a has no partner in b: the intersection must clear id 10, and the
    // difference must keep it.
    QTest::newRow("b smaller: a's other bytes count as absent in b")
        << QList<int>{2, 10} << 2 << QList<int>{2, 3} << 1 << QList<int>{2, 3, 10} << QList<int>{2}
        << QList<int>{10};
    QTest::newRow("disjoint") << QList<int>{1} << 2 << QList<int>{16} << 2 << QList<int>{1, 16} << QList<int>{}
                              << QList<int>{1};
}

void TestDanteRoutingIdset::algebra()
{
    QFETCH(QList<int>, a);
    QFETCH(int, aBytes);
    QFETCH(QList<int>, b);
    QFETCH(int, bBytes);
    QFETCH(QList<int>, unionIds);
    QFETCH(QList<int>, intersection);
    QFETCH(QList<int>, difference);
    struct Case
    {
        uint16_t (*operation)(drm_idset_t *, const drm_idset_t *);
        QList<int> expected;
    };
    const Case cases[] = {{drm_idset_add_idset, unionIds},
                          {drm_idset_mask_idset, intersection},
                          {drm_idset_exclude_idset, difference}};
    // The operations change left in place, so both sets are built anew for each operation. A null
    // right operand gives 0, not the count.
    for (const Case &operation : cases) {
        IdSet left(static_cast<uint16_t>(aBytes));
        IdSet right(static_cast<uint16_t>(bBytes));
        for (int id : a)
            drm_idset_add(&left.set, static_cast<uint16_t>(id));
        for (int id : b)
            drm_idset_add(&right.set, static_cast<uint16_t>(id));
        QCOMPARE(int(operation.operation(&left.set, &right.set)), operation.expected.size());
        QCOMPARE(left.Ids(), operation.expected);
        QCOMPARE(int(left.set.num_ids), operation.expected.size());
        QCOMPARE(int(operation.operation(&left.set, nullptr)), 0);
    }
}

void TestDanteRoutingIdset::fromArray_data()
{
    QTest::addColumn<int>("maxId");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("unused");
    // The low four bits of the second byte stand for ids 9 to 12. The byte still counts as used,
    // so the number of bytes left over is 0.
    QTest::newRow("ids above the maximum are dropped") << 12 << QByteArray::fromHex("ffff")
                                                       << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 0;
    QTest::newRow("longer source") << 16 << QByteArray::fromHex("0102ff") << QList<int>{1, 10} << 1;
    QTest::newRow("shorter source leaves the rest empty") << 16 << QByteArray::fromHex("81") << QList<int>{1, 8}
                                                          << 0;
    QTest::newRow("no source") << 16 << QByteArray() << QList<int>{} << 0;
}

void TestDanteRoutingIdset::fromArray()
{
    QFETCH(int, maxId);
    QFETCH(QByteArray, source);
    QFETCH(QList<int>, ids);
    QFETCH(int, unused);
    IdSet set(2);
    set.set.max_id = static_cast<uint16_t>(maxId);
    // Ids set beforehand show that the array replaces the contents. With a maximum of 16 one of
    // them is in the second byte, which a one-byte or empty source must clear too.
    drm_idset_add(&set.set, 2);
    drm_idset_add(&set.set, 16 <= maxId ? 16 : 3);
    const size_t left = drm_idset_from_array(&set.set, reinterpret_cast<const uint8_t *>(source.constData()),
                                             static_cast<size_t>(source.size()));
    QCOMPARE(int(left), unused);
    QCOMPARE(set.Ids(), ids);
    QCOMPARE(int(set.set.num_ids), ids.size());
}

void TestDanteRoutingIdset::storage()
{
    drm_idset_t set;
    // 12 ids need two bytes, but the limit stays 12, so 13 is refused although the storage has a
    // bit for it.
    drm_idset_initialise_with_max(&set, 12);
    QCOMPARE(int(set.num_bytes), 2);
    QCOMPARE(int(set.max_id), 12);
    QCOMPARE(drm_idset_add(&set, 13), 0);
    QCOMPARE(drm_idset_add(&set, 12), 1);
    drm_idset_free(&set);
    QCOMPARE(int(set.num_bytes), 0);
    QCOMPARE(int(set.max_id), 0);

    // Storage a caller hands over is zeroed, used and left to the caller.
    uint8_t buffer[3] = {0xFF, 0xFF, 0xFF};
    drm_idset_initialise(&set, 3, buffer);
    QCOMPARE(int(set.max_id), 24);
    QCOMPARE(int(buffer[2]), 0);
    drm_idset_add(&set, 24);
    QCOMPARE(int(buffer[2]), 0x80);
    // The buffer is on the stack and belongs to the test, so the set must let go of it without
    // releasing or clearing it: the bit for id 24 is still there afterwards.
    drm_idset_free(&set);
    QCOMPARE(int(buffer[2]), 0x80);
}

QTEST_APPLESS_MAIN(TestDanteRoutingIdset)
#include "tst_dante_routing_idset.moc"
