#pragma once
// Time values of the wall clock and of the monotonic clock, 1/1024 s ticks,
// sleeps, the random source and facts about the process and the operating
// system.

#include "aud_error.h"
#include "aud_types.h"

// The wall clock (time of day): for stamps and for times shown or sent as a
// date. NTP or the user may step it either way, so it never measures a wait.
aud_error_t aud_utime_get(aud_utime_t *time);
aud_error_t aud_ntime_get(aud_ntime_t *ntime);
// The monotonic clock, in the same shape: time since an unspecified start
// (the boot), never stepped. Every deadline, timer expiry and wait of the
// library is a reading of this clock plus a duration, and is compared only
// with other readings of it. 0, or the mapped system error.
aud_error_t aud_utime_get_monotonic(aud_utime_t *time);
// Shifts what the wall clock reads by offset from now on (null: no shift), so a
// test can step the wall clock forward or back; the monotonic clock never moves.
void aud_utime_set_wall_offset_for_test(const aud_utime_t *offset);
// The ctime text of the time's seconds (now when time is null) into a buffer of
// at least 26 bytes; returns buffer.
char *aud_utime_ctime(const aud_utime_t *time, char *buffer);
char *aud_ntime_ctime(const aud_ntime_t *ntime, char *buffer);
#define AUD_CTIME_BUFSIZE 26

int aud_utime_compare(const aud_utime_t *a, const aud_utime_t *b);
void aud_utime_normalise(aud_utime_t *time);
void aud_utime_add(aud_utime_t *time, const aud_utime_t *duration);
void aud_utime_sub(aud_utime_t *time, const aud_utime_t *duration);

void aud_tick_init(void);
aud_tick_t aud_tick_count(void);
// The tick count of a given wall-clock time; aud_tick_count is this of now.
aud_tick_t aud_tick_from_utime(const aud_utime_t *time);
void aud_utime_from_ticks(aud_utime_t *time, aud_tick_t ticks);
void aud_ntime_from_ticks(aud_ntime_t *ntime, aud_tick_t ticks);

// 3 for a negative duration, 7 when a sleep is cut short.
aud_error_t aud_usleep(const aud_utime_t *duration);
aud_error_t aud_nsleep(const aud_ntime_t *duration);
aud_error_t aud_ssleep(int seconds);
aud_error_t aud_sleep_ms(unsigned int milliseconds);
aud_error_t aud_yield(void);

void aud_random32_init(void);
uint32_t aud_random32(void);

aud_error_t aud_platform_startup(void);
aud_error_t aud_platform_shutdown(void);

aud_error_t aud_pid_get(uint32_t *pid);
void *aud_memdup(const void *data, size_t size);
const char *aud_basename(const char *path);

// Facts of this machine: the distribution's vendor, the kernel's name and its
// version as major.minor.patch. 3 for no buffer or one too small.
aud_error_t aud_os_get_vendor(char *buffer, size_t size);
aud_error_t aud_os_get_name(char *buffer, size_t size);
aud_error_t aud_os_get_version(char *buffer, size_t size);
