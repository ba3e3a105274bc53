#pragma once
// The compiled-in pictures under ":/QVZmonitor/Resources/".
//
// They live in a static library, whose resource registration the linker drops
// unless something refers to it: call this once before loading a picture.
// Calling it again does no harm.
void InitMeshlookResources();
