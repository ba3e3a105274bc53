#pragma once
// Captures what the code under test writes to a standard stream (stdout or
// stderr) while the object lives.

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class DanteCapture
{
public:
    explicit DanteCapture(FILE *stream)
        : m_stream(stream)
        , m_fd(fileno(stream))
    {
        fflush(m_stream);
        m_file.open();
        m_saved = dup(m_fd);
        dup2(m_file.handle(), m_fd);
    }

    ~DanteCapture() { restore(); }

    // Ends the capture and returns what was written.
    QByteArray take()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        fflush(m_stream);
        dup2(m_saved, m_fd);
        close(m_saved);
        m_saved = -1;
    }

    FILE *m_stream;
    int m_fd;
    int m_saved = -1;
    QTemporaryFile m_file;
};
