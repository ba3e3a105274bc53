#pragma once
// A home folder of the test process's own. QStandardPaths' test mode keeps its folders
// under ~/.qttest, named after the binary: two copies of one test (two build trees, or a
// test started twice at once) would share them, and one copy's clean-up would remove the
// other's files. Construct it before the first folder is asked for; keep it for the run.

#include <QStandardPaths>
#include <QTemporaryDir>

class OwnTestHome
{
public:
    OwnTestHome()
    {
        if (m_home.isValid())
            qputenv("HOME", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }
    OwnTestHome(const OwnTestHome &) = delete;
    OwnTestHome &operator=(const OwnTestHome &) = delete;

    bool IsValid() const { return m_home.isValid(); }
    QString Path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};
