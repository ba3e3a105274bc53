#pragma once
// Counts the warnings of the Dante layer's log category while it is installed, so a
// test can wait for a part to have told that its peer is missing. Every message still
// goes on to the handler that was there before.

#include <QtGlobal>

#include <atomic>
#include <cstring>

class DanteWarnings
{
public:
    DanteWarnings()
    {
        s_count = 0;
        s_previous = qInstallMessageHandler(&DanteWarnings::Handle);
    }
    ~DanteWarnings() { qInstallMessageHandler(s_previous); }
    DanteWarnings(const DanteWarnings &) = delete;
    DanteWarnings &operator=(const DanteWarnings &) = delete;

    static int Count() { return s_count.load(); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && context.category && strcmp(context.category, "meshlook.dante") == 0)
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline std::atomic<int> s_count{0};
    static inline QtMessageHandler s_previous = nullptr;
};
