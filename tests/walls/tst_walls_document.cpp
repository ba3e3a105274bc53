// ARCHITECTURE.md's table of folders says, for each, the folders it may use. What the
// sources really include is read here and held against it: a folder whose sources
// include a header of a folder its row does not name, or a row that names a folder
// none of its sources includes, makes the document untrue.
//
// Its rule for workers is read the same way: every thread of the product is a
// CQvzWorkerThread or a pass on the CQvzWorkerPool (common/QvzWorker*), so a product
// source that starts a thread of any other kind makes the document untrue.

#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

struct StRow {
    QStringList folders; // the folders the row is about, e.g. "dante/src"
    QStringList mayUse;  // the folders it names; empty: Qt only
    bool everything = false;
};

// "`dante/platform_shared/`, `dante/src/*`" -> dante/platform_shared, dante/src
QStringList FolderNames(const QString &cell)
{
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (auto m = quoted.globalMatch(cell); m.hasNext();) {
        QString name = m.next().captured(1);
        if (name.endsWith(QLatin1String("/*")))
            name.chop(2);
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        names << name;
    }
    return names;
}

QList<StRow> ReadTable(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QList<StRow> rows;
    bool inTable = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("| folder | holds | may use |"))) {
            inTable = true;
            continue;
        }
        if (!inTable || line.startsWith(QLatin1String("|---")))
            continue;
        if (!line.startsWith(QLatin1Char('|')))
            break;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 5) {
            *error = QStringLiteral("a row of fewer than four cells: %1").arg(line);
            return {};
        }
        StRow row;
        row.folders = FolderNames(cells.at(1));
        const QString mayUse = cells.at(3).trimmed();
        if (mayUse == QLatin1String("everything"))
            row.everything = true;
        else if (mayUse != QLatin1String("Qt only"))
            row.mayUse = mayUse.split(QStringLiteral(", "));
        rows << row;
    }
    return rows;
}

} // namespace

class TestWallsDocument : public QObject
{
    Q_OBJECT

private slots:
    void everyIncludeIsOneTheTableAllows();
    void everyThreadIsAWorker();
};

void TestWallsDocument::everyIncludeIsOneTheTableAllows()
{
    const QDir root(QStringLiteral(MESHLOOK_SOURCE_DIR));
    QString error;
    const QList<StRow> rows = ReadTable(root.filePath(QStringLiteral("ARCHITECTURE.md")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(rows.size() > 10, qPrintable(QString::number(rows.size())));

    QStringList known;
    for (const StRow &row : rows)
        known << row.folders;
    // The longest known folder a path lies in ("protocol/codec/X.h" -> protocol/codec).
    const auto folderOf = [&known](const QString &path) {
        QString best;
        for (const QString &folder : known) {
            if (path.startsWith(folder + QLatin1Char('/')) && folder.size() > best.size())
                best = folder;
        }
        return best;
    };

    QStringList wrong;
    for (const StRow &row : rows) {
        for (const QString &named : row.mayUse) {
            if (!known.contains(named))
                wrong << QStringLiteral("%1 may use \"%2\", which is no folder of the table")
                             .arg(row.folders.join(QLatin1Char(' ')), named);
        }
    }
    // Every folder of the build's layers has a row, or holds rows of its own.
    QFile top(root.filePath(QStringLiteral("CMakeLists.txt")));
    QVERIFY(top.open(QIODevice::ReadOnly));
    const QRegularExpression layersSet(QStringLiteral("set\\(MESHLOOK_LAYERS\\s+([^)]*)\\)"));
    const QRegularExpressionMatch layers = layersSet.match(QString::fromUtf8(top.readAll()));
    QVERIFY(layers.hasMatch());
    const QStringList layerNames
        = layers.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &layer : layerNames) {
        const QRegularExpression below(QLatin1Char('^') + QRegularExpression::escape(layer) + QLatin1Char('/'));
        if (!known.contains(layer) && known.filter(below).isEmpty())
            wrong << QStringLiteral("the layer %1 has no row").arg(layer);
    }

    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    for (const StRow &row : rows) {
        if (row.everything)
            continue;
        QSet<QString> usedByRow;
        for (const QString &folder : row.folders) {
            QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                ++files;
                const QString text = QString::fromUtf8(file.readAll());
                for (auto m = include.globalMatch(text); m.hasNext();) {
                    const QString header = m.next().captured(1);
                    const QString used = folderOf(header);
                    usedByRow.insert(used);
                    if (used.isEmpty() || row.folders.contains(used) || row.mayUse.contains(used))
                        continue;
                    wrong << QStringLiteral("%1 includes %2, but its row names only: %3")
                                 .arg(root.relativeFilePath(file.fileName()), header,
                                      row.mayUse.isEmpty() ? QStringLiteral("Qt") : row.mayUse.join(QStringLiteral(", ")));
                }
            }
        }
        for (const QString &named : row.mayUse) {
            if (!usedByRow.contains(named))
                wrong << QStringLiteral("%1 may use %2, but none of its sources includes it")
                             .arg(row.folders.join(QLatin1Char(' ')), named);
        }
    }
    QVERIFY2(files > 100, qPrintable(QString::number(files)));
    wrong.removeDuplicates();
    // One line each: a failure's own message is cut short.
    for (const QString &line : qAsConst(wrong))
        qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 untrue, the first: %2").arg(wrong.size()).arg(wrong.value(0))));
}

namespace {

// The ways C++, POSIX and Qt start a thread other than the worker base: a std::thread
// (or jthread) made with a function, std::async, pthread_create, QThread::create,
// QtConcurrent, a thread pool of Qt's, and a class of its own derived from QThread.
const QRegularExpression &BareThreadStart()
{
    static const QRegularExpression start(QStringLiteral(
        "\\bstd::j?thread\\s*[({]|\\bstd::j?thread\\s+\\w+\\s*[({]|\\bstd::async\\s*\\(|\\bpthread_create\\s*\\("
        "|\\bQThread::create\\b|\\bQtConcurrent::|\\bQThreadPool\\b|:\\s*public\\s+QThread\\b"));
    return start;
}

} // namespace

void TestWallsDocument::everyThreadIsAWorker()
{
    const QDir root(QStringLiteral(MESHLOOK_SOURCE_DIR));
    QString error;
    const QList<StRow> rows = ReadTable(root.filePath(QStringLiteral("ARCHITECTURE.md")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList wrong;
    int files = 0;
    for (const StRow &row : rows) {
        for (const QString &folder : row.folders) {
            QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = root.relativeFilePath(it.next());
                if (path.startsWith(QLatin1String("common/QvzWorker")))
                    continue; // the worker base and pool themselves
                QFile file(root.filePath(path));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i) {
                    // What a comment says starts nothing.
                    const QString code = lines.at(i).section(QStringLiteral("//"), 0, 0);
                    if (BareThreadStart().match(code).hasMatch())
                        wrong << QStringLiteral("%1:%2 starts a thread that is not a CQvzWorkerThread: %3")
                                     .arg(path)
                                     .arg(i + 1)
                                     .arg(lines.at(i).trimmed());
                }
            }
        }
    }
    QVERIFY2(files > 100, qPrintable(QString::number(files)));
    wrong.sort();
    for (const QString &line : qAsConst(wrong))
        qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 untrue, the first: %2").arg(wrong.size()).arg(wrong.value(0))));
}

QTEST_GUILESS_MAIN(TestWallsDocument)
#include "tst_walls_document.moc"
