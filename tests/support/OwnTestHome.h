#pragma once
// QStandardPaths' test mode in a home folder of the test process's own.
//
// Test mode keeps its folders under ~/.qttest, named after the binary: two copies of one
// test at once (two build trees, two checkouts, a test started twice) would share them,
// and one copy's clean-up would remove the other's files. OwnTestHome::Enter() points
// HOME, and XDG_RUNTIME_DIR (where the single-instance socket lives), into a temporary
// folder made for this process, then turns test mode on.
//
// Call it before anything asks for a folder: QSettings keeps the configuration folder it
// found first, and a component may keep its data folder from its constructor. Calling it
// again does no harm. The folder lasts until the process ends and is then removed.
//
// A child started from the test inherits HOME and MESHLOOK_TEST_HOME: while both still
// name the same folder, the child's own Enter() stays in it, so parent and child read and
// write the same data folder; only the parent removes it. A child given another HOME
// gets a home of its own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace OwnTestHome {

namespace Detail {

struct StHome {
    StHome()
    {
        const QByteArray inherited = qgetenv("MESHLOOK_TEST_HOME");
        if (!inherited.isEmpty() && inherited == qgetenv("HOME") && QFileInfo(QFile::decodeName(inherited)).isDir()) {
            path = QFile::decodeName(inherited);
            return;
        }
        made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/meshlook-home-XXXXXX"));
        if (!made->isValid())
            qFatal("no home folder of this test's own: %s", qPrintable(made->errorString()));
        path = made->path();
        const QString runtime = made->filePath(QStringLiteral("run"));
        if (!QDir().mkpath(runtime)
            || !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qFatal("no runtime folder in %s", qPrintable(path));
        qputenv("HOME", QFile::encodeName(path));
        qputenv("MESHLOOK_TEST_HOME", QFile::encodeName(path));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    std::unique_ptr<QTemporaryDir> made; // null in a child that stays in its parent's home
    QString path;
};

} // namespace Detail

// The home folder's path; test mode is on.
inline QString Enter()
{
    static const Detail::StHome home;
    QStandardPaths::setTestModeEnabled(true);
    return home.path;
}

} // namespace OwnTestHome
