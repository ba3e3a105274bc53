/*
 * Hands out one process-wide mutex, built on first use, through a lock and an unlock that the same
 * thread must pair.
 */
#include "DanteCommonEnvironment.h"

#include <mutex>

namespace {

std::mutex &environmentMutex()
{
    static std::mutex m_mxDanteCmnEnv;
    return m_mxDanteCmnEnv;
}

} // namespace

void LockDanteCommonEnvironment()
{
    environmentMutex().lock();
}

void UnlockDanteCommonEnvironment()
{
    environmentMutex().unlock();
}
