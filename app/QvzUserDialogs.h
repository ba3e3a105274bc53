#pragma once
// The dialog service lives with the views; this name stays for the window's sources.
#include "views/QvzUserDialogs.h"
