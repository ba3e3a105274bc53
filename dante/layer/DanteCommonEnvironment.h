#pragma once
// The one lock around the Dante library's shared environment. The environment is
// reference counted and not safe for concurrent use: every part of the Dante layer
// holds this lock while it takes or drops its reference and while it creates its
// library client, and holds no other lock with it.

void LockDanteCommonEnvironment();
void UnlockDanteCommonEnvironment();
