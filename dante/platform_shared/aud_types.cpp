/*
 * Reports a failed condition on stderr, flushes it, then aborts the process.
 */
#include "aud_types.h"

#include <cstdio>
#include <cstdlib>

void aud_assert_fail(const char *file, int line, const char *condition)
{
    fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    fflush(stderr);
    abort();
}
