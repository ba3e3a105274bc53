// The chunked string buffer: chunk growth, inserts that split chunks, access,
// formatting, compaction and the raw view.

#include "dante/src/tools/dt_stringbuf.h"

#include "dante/platform_shared/aud_list.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace {

// Owns one buffer for the length of a scope. QCOMPARE and QVERIFY return from the test function
// when they fail, so the release has to sit in a destructor to run on those paths too.
struct BufHolder
{
    dt_stringbuf_t *buf = nullptr;
    // A chunk size of 0 asks for the default, which chunkGrowth() pins at 64.
    explicit BufHolder(size_t chunkSize = 0) { dt_stringbuf_new(&buf, chunkSize); }
    ~BufHolder() { dt_stringbuf_free(buf); }
};

// Goes through dt_stringbuf_strdup(), so the chunks are joined without changing the buffer under
// test. QByteArray takes its own copy up to the terminator, which is why the duplicate can be
// freed before returning.
QByteArray text(const dt_stringbuf_t *buf)
{
    char *copy = dt_stringbuf_strdup(buf);
    const QByteArray out(copy);
    free(copy);
    return out;
}

// (capacity, length) of each chunk from head to tail.
QList<QPair<int, int>> chunks(const dt_stringbuf_t *buf)
{
    QList<QPair<int, int>> out;
    for (const aud_list_node_t *node = buf->chunks.head; node; node = node->next) {
        // The list links are embedded in the chunks; owner leads from a link back to its chunk.
        const auto *chunk = static_cast<const dt_stringbuf_chunk_t *>(node->owner);
        out << qMakePair(int(chunk->capacity), int(chunk->_len));
    }
    return out;
}

// The buffer's own invariants.
bool consistent(const dt_stringbuf_t *buf)
{
    size_t total = 0;
    for (const aud_list_node_t *node = buf->chunks.head; node; node = node->next) {
        const auto *chunk = static_cast<const dt_stringbuf_chunk_t *>(node->owner);
        // A chunk may be full but never empty, so operations that add no text must not leave a
        // chunk behind. Its data must also start at the beginning of its own storage.
        if (chunk->_len > chunk->capacity || chunk->_len == 0 || chunk->data != chunk->_truebuf)
            return false;
        total += chunk->_len;
    }
    // The cached length has to equal the sum over the chunks, and the list links must pass their
    // own check, where 0 means valid.
    return total == buf->_len && aud_list_validate(&buf->chunks, nullptr) == 0;
}

} // namespace

// QtTest runs the private slots as tests, except that a slot ending in _data only supplies the
// rows for the slot it is named after.
class TestDanteStringbuf : public QObject
{
    Q_OBJECT

private slots:
    void chunkGrowth();
    void insertSplitsAFullChunk();
    void insertsAgainstAModel_data();
    void insertsAgainstAModel();
    void access();
    void strbufAndPrintf();
    void compactAndRawView();
    void duplicate();
};

void TestDanteStringbuf::chunkGrowth()
{
    BufHolder holder;
    dt_stringbuf_t *buf = holder.buf;
    QCOMPARE(buf->chunk_size, size_t(64));
    const QByteArray hundred(100, 'h');
    QCOMPARE(dt_stringbuf_append_str(buf, hundred.constData()), AUD_SUCCESS);
    // Text longer than the chunk size gets a chunk of exactly its own length: 100 rather than 64
    // or 128.
    QCOMPARE(chunks(buf), (QList<QPair<int, int>>{{100, 100}}));
    QCOMPARE(dt_stringbuf_append_char(buf, '!'), AUD_SUCCESS);
    // The first chunk has no room left, so one character opens a chunk of the regular 64.
    QCOMPARE(chunks(buf), (QList<QPair<int, int>>{{100, 100}, {64, 1}}));
    QCOMPARE(dt_stringbuf_append_str(buf, "tail"), AUD_SUCCESS);
    // Four more characters fit in the 63 free places, so the tail chunk is filled before another
    // is made.
    QCOMPARE(chunks(buf), (QList<QPair<int, int>>{{100, 100}, {64, 5}}));
    QCOMPARE(dt_stringbuf_append_str(buf, ""), AUD_SUCCESS);
    // 100 + 1 + 4 characters; the empty append succeeded and added nothing.
    QCOMPARE(dt_stringbuf_len(buf), size_t(105));
    QCOMPARE(text(buf), hundred + "!tail");
    QVERIFY(consistent(buf));
    dt_stringbuf_clear(buf);
    QCOMPARE(dt_stringbuf_len(buf), size_t(0));
    QCOMPARE(buf->chunks.count, 0u);
}

void TestDanteStringbuf::insertSplitsAFullChunk()
{
    BufHolder holder;
    dt_stringbuf_t *buf = holder.buf;
    QByteArray full;
    // Exactly 64 characters fill one default chunk, leaving no room for an insert to shift text
    // within it.
    for (int i = 0; i < 64; ++i)
        full.append(char('A' + i % 26));
    dt_stringbuf_append_str(buf, full.constData());
    QCOMPARE(chunks(buf), (QList<QPair<int, int>>{{64, 64}}));
    // The first part keeps 3 characters and has 61 places free, so the ten new ones fit there: 3 +
    // 10 = 13.
    QCOMPARE(dt_stringbuf_insert_str(buf, 3, "0123456789"), AUD_SUCCESS);
    // Split into 3 and 61 characters, the text joining the first part.
    QCOMPARE(chunks(buf), (QList<QPair<int, int>>{{64, 13}, {64, 61}}));
    QByteArray expected = full;
    expected.insert(3, "0123456789");
    QCOMPARE(text(buf), expected);
    // At the front of a full chunk: a chunk of its own before it.
    BufHolder front;
    dt_stringbuf_append_str(front.buf, full.constData());
    QCOMPARE(dt_stringbuf_insert_str(front.buf, 0, "xy"), AUD_SUCCESS);
    QCOMPARE(chunks(front.buf), (QList<QPair<int, int>>{{64, 2}, {64, 64}}));
    QCOMPARE(text(front.buf), "xy" + full);
}

void TestDanteStringbuf::insertsAgainstAModel_data()
{
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<int>("seed");
    // Pieces run up to 8 characters, so with chunks of 4 many of them exceed the chunk size.
    QTest::newRow("small chunks") << 4 << 1;
    QTest::newRow("default chunks") << 0 << 2;
    QTest::newRow("one-character chunks") << 1 << 3;
}

// Applies the same random inserts to the buffer and to a QByteArray, then expects equal text. The
// fixed seed per row makes a run repeatable with the same C library.
void TestDanteStringbuf::insertsAgainstAModel()
{
    QFETCH(int, chunkSize);
    QFETCH(int, seed);
    BufHolder holder{size_t(chunkSize)};
    dt_stringbuf_t *buf = holder.buf;
    QByteArray model;
    srand(unsigned(seed));
    for (int step = 0; step < 400; ++step) {
        // Gives 0 to size + 1, so one value lies past the end. Adding 2 also keeps the divisor
        // above zero while the model is empty.
        const int index = rand() % (model.size() + 2); // at times past the end
        const int length = rand() % 9;
        QByteArray piece;
        for (int i = 0; i < length; ++i)
            piece.append(char('a' + rand() % 26));
        // One-character pieces take the character function on odd steps and the string function on
        // even ones, covering both.
        if (length == 1 && step % 2)
            QCOMPARE(dt_stringbuf_insert_char(buf, size_t(index), piece[0]), AUD_SUCCESS);
        else
            QCOMPARE(dt_stringbuf_insert_str(buf, size_t(index), piece.constData()), AUD_SUCCESS);
        // The buffer treats an index past the end as an append. QByteArray would pad the gap
        // instead, so the model's index is clamped.
        model.insert(qMin(index, model.size()), piece);
        // Checked after every insert, with the step number as the message, so a failure points at
        // the insert that broke the structure.
        QVERIFY2(consistent(buf), qPrintable(QString::number(step)));
    }
    QCOMPARE(text(buf), model);
    QCOMPARE(dt_stringbuf_len(buf), size_t(model.size()));
}

void TestDanteStringbuf::access()
{
    BufHolder holder(4);
    dt_stringbuf_t *buf = holder.buf;
    dt_stringbuf_append_str(buf, "abcd");
    dt_stringbuf_append_str(buf, "efgh");
    dt_stringbuf_append_str(buf, "ij");
    // Each append finds the previous chunk full, giving chunks of 4, 4 and 2 characters.
    QCOMPARE(buf->chunks.count, 3u);
    QCOMPARE(dt_stringbuf_char(buf, 0), 'a');
    // Index 5 is the second character of the second chunk.
    QCOMPARE(dt_stringbuf_char(buf, 5), 'f');
    QCOMPARE(dt_stringbuf_char(buf, 9), 'j');
    // An index equal to the length yields the terminator instead of an error.
    QCOMPARE(dt_stringbuf_char(buf, 10), '\0');
    char out[16];
    // Crosses a chunk border: "cd" from the first chunk, "efg" from the second.
    QCOMPARE(QByteArray(dt_stringbuf_substr(buf, out, 2, 5)), QByteArray("cdefg"));
    // Only two characters remain from index 8, so the request for five is cut short.
    QCOMPARE(QByteArray(dt_stringbuf_substr(buf, out, 8, 5)), QByteArray("ij"));
    QCOMPARE(QByteArray(dt_stringbuf_substr(buf, out, 10, 3)), QByteArray(""));
    QCOMPARE(QByteArray(dt_stringbuf_substr(buf, out, 40, 3)), QByteArray(""));
    QCOMPARE(QByteArray(dt_stringbuf_substr(buf, out, 0, 0)), QByteArray(""));
}

void TestDanteStringbuf::strbufAndPrintf()
{
    BufHolder holder(8);
    BufHolder other(8);
    dt_stringbuf_t *buf = holder.buf;
    dt_stringbuf_append_str(other.buf, "ARCP");
    dt_stringbuf_append_str(other.buf, "-DGCP");
    QCOMPARE(dt_stringbuf_append_str(buf, "<>"), AUD_SUCCESS);
    // Index 1 falls inside "<>", which is split so the inserted text can stand between the halves.
    QCOMPARE(dt_stringbuf_insert_strbuf(buf, 1, other.buf), AUD_SUCCESS);
    QCOMPARE(text(buf), QByteArray("<ARCP-DGCP>"));
    // The other buffer's text became one chunk of its exact size.
    QCOMPARE(chunks(buf), (QList<QPair<int, int>>{{8, 1}, {10, 9}, {8, 1}}));
    BufHolder empty;
    QCOMPARE(dt_stringbuf_append_strbuf(buf, empty.buf), AUD_SUCCESS);
    QCOMPARE(buf->chunks.count, 3u);

    // Returns the number of characters added. They go into a chunk of their own, 13 plus one spare
    // place, although the tail chunk still had 7 free.
    QCOMPARE(dt_stringbuf_append_printf(buf, " %s=%d", "latency", 1000), 13);
    QCOMPARE(text(buf), QByteArray("<ARCP-DGCP> latency=1000"));
    QCOMPARE(chunks(buf).last(), qMakePair(14, 13));
    QCOMPARE(dt_stringbuf_append_printf(buf, "%s", ""), 0);
    QCOMPARE(buf->chunks.count, 4u);
    QVERIFY(consistent(buf));
}

void TestDanteStringbuf::compactAndRawView()
{
    BufHolder holder(4);
    dt_stringbuf_t *buf = holder.buf;
    // An empty buffer has no raw view and returns null, while compacting it still counts as
    // success.
    QVERIFY(!dt_stringbuf_rawbuf(buf));
    QCOMPARE(dt_stringbuf_compact(buf), AUD_SUCCESS);
    dt_stringbuf_append_str(buf, "one ");
    dt_stringbuf_append_str(buf, "two ");
    dt_stringbuf_append_str(buf, "three");
    QCOMPARE(buf->chunks.count, 3u);
    // Asking for the raw view merges the chunks: 4 + 4 + 5 characters end up in one.
    const char *raw = dt_stringbuf_rawbuf(buf);
    QVERIFY(raw);
    QCOMPARE(QByteArray(raw), QByteArray("one two three"));
    QCOMPARE(buf->chunks.count, 1u);
    QCOMPARE(dt_stringbuf_len(buf), size_t(13));
    // A single chunk the text fills still gets its terminator.
    BufHolder exact(4);
    dt_stringbuf_append_str(exact.buf, "full");
    QCOMPARE(chunks(exact.buf), (QList<QPair<int, int>>{{4, 4}}));
    QCOMPARE(QByteArray(dt_stringbuf_rawbuf(exact.buf)), QByteArray("full"));
    QVERIFY(consistent(exact.buf));
    // Inserting after compaction still works.
    QCOMPARE(dt_stringbuf_insert_str(buf, 3, ","), AUD_SUCCESS);
    // The view is requested again after the insert; the earlier pointer must not be relied on once
    // the buffer changes.
    QCOMPARE(QByteArray(dt_stringbuf_rawbuf(buf)), QByteArray("one, two three"));
}

void TestDanteStringbuf::duplicate()
{
    BufHolder empty(16);
    dt_stringbuf_t *copy = nullptr;
    QCOMPARE(dt_stringbuf_dup(&copy, empty.buf), AUD_SUCCESS);
    // The chunk size is carried over even when there is no text to copy.
    QCOMPARE(copy->chunk_size, size_t(16));
    QCOMPARE(dt_stringbuf_len(copy), size_t(0));
    // copy is reused below, so the first duplicate has to be released here.
    dt_stringbuf_free(copy);

    BufHolder source(3);
    dt_stringbuf_append_str(source.buf, "abc");
    dt_stringbuf_append_str(source.buf, "defgh");
    QCOMPARE(dt_stringbuf_dup(&copy, source.buf), AUD_SUCCESS);
    QCOMPARE(text(copy), QByteArray("abcdefgh"));
    QCOMPARE(copy->chunk_size, size_t(3));
    // Changing the duplicate must leave the source alone, which shows that they share no chunks.
    dt_stringbuf_append_char(copy, '!');
    QCOMPARE(text(source.buf), QByteArray("abcdefgh"));
    dt_stringbuf_free(copy);
    dt_stringbuf_free(nullptr);
}

// Runs the tests without creating an application object, as none of them needs an event loop.
QTEST_APPLESS_MAIN(TestDanteStringbuf)
#include "tst_dante_stringbuf.moc"
