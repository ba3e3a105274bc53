#pragma once
// Texts that switches send in fixed fields, as the registry stores them.

#include <QString>

// A name a switch sent in a field of `size` bytes: up to the first zero byte or the
// field's end, decoded as UTF-8. A switch keeps at most 64 bytes of a name and cuts a
// longer one wherever the 64th byte falls; a character cut off at the end that way is
// left out, so the name ends on its last whole character.
QString QvzSwitchFieldText(const char *field, int size);
