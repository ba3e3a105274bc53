#pragma once
// An X server of a test's or benchmark's own (Xvfb), on the first free display, for as
// long as the object lives: Qt takes a desktop's theme, and draws as on a desktop, only
// under a real window system.

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class CXServer
{
public:
    ~CXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The display (":N"), or empty where Xvfb is missing or did not start within
    // `startMs`. `screen` is Xvfb's screen geometry, e.g. "800x600x24".
    QString Start(const QString &screen, int startMs)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QString();
        // -displayfd: the server picks a free display and writes its number.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
        if (!m_process.waitForStarted(10000))
            return QString();
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < startMs && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(500);
            number += m_process.readAllStandardOutput();
        }
        number = number.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

private:
    QProcess m_process;
};
