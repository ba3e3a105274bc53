/*
 * Keeps one current cancel flag per thread; each scope saves the previous pointer, so scopes must
 * close innermost first.
 */
#include "common/QvzCancelScope.h"

namespace {
thread_local const std::atomic<bool> *t_cancel = nullptr;
} // namespace

CQvzCancelScope::CQvzCancelScope(const std::atomic<bool> *cancel) : m_cancel(cancel), m_outer(t_cancel)
{
    t_cancel = m_cancel;
}

CQvzCancelScope::~CQvzCancelScope()
{
    t_cancel = m_outer;
}

bool CQvzCancelScope::Cancelled()
{
    return t_cancel && t_cancel->load();
}
