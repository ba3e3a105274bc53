#pragma once
// Stops the process the moment anything enters QVariant's stream reader
// (operator>>(QDataStream &, QVariant &) and QVariant::load): the entries are
// overwritten in place with an undefined instruction, so the process dies on SIGILL
// there, whatever the bytes it was given would have decoded to. Qt calls them inside
// its own library, where no definition of ours could take their place.
//
// For processes that must never stream a variant (the INI readers' tests and fuzz
// targets): arm it once, early; nothing undoes it. False where it could not be armed.

#include <QVariant>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace VariantStreamTrap {

inline bool ArmEntry(const char *symbol)
{
    void *entry = dlsym(RTLD_DEFAULT, symbol);
    if (!entry)
        return false;
#if defined(__x86_64__) || defined(__i386__)
    static const unsigned char kTrap[] = {0x0f, 0x0b}; // ud2
#elif defined(__aarch64__)
    static const unsigned char kTrap[] = {0x00, 0x00, 0x00, 0x00}; // udf #0
#else
    return false;
#endif
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t at = reinterpret_cast<uintptr_t>(entry);
    const uintptr_t first = at & ~(page - 1);
    const size_t length = (at + sizeof kTrap - first + page - 1) & ~(page - 1);
    void *start = reinterpret_cast<void *>(first);
    if (mprotect(start, length, PROT_READ | PROT_WRITE | PROT_EXEC) != 0)
        return false;
    std::memcpy(entry, kTrap, sizeof kTrap);
    return mprotect(start, length, PROT_READ | PROT_EXEC) == 0;
}

inline bool Arm()
{
    static const bool armed = ArmEntry("_ZrsR11QDataStreamR8QVariant") && ArmEntry("_ZN8QVariant4loadER11QDataStream");
    return armed;
}

} // namespace VariantStreamTrap
