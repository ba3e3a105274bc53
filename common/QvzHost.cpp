/*
 * Keeps an unowned host pointer, null until set.
 */
#include "QvzHost.h"

#include <atomic>

namespace {
std::atomic<IQvzHost *> g_host{nullptr};
}

IQvzHost *GetQVZmonitorWindow()
{
    return g_host.load(std::memory_order_acquire);
}

void SetQVZmonitorWindow(IQvzHost *host)
{
    // Pairs with the getter's acquire load, making earlier writes visible.
    g_host.store(host, std::memory_order_release);
}
