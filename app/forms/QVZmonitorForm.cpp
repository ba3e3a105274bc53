// The generated form is header-only; compiling it here, under the project's
// warnings, makes a broken form fail in the library that owns it.
#include "QVZmonitorForm.h"
