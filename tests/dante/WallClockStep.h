#pragma once
// Steps the Dante library's wall clock by a number of seconds for the life of
// the object, as NTP or a user setting the time would; the step is undone
// however the test ends.

#include "dante/platform_shared/aud_time.h"

#include <cstdint>

class WallClockStep
{
public:
    explicit WallClockStep(int64_t seconds)
    {
        const aud_utime_t offset = {seconds, 0};
        aud_utime_set_wall_offset_for_test(&offset);
    }
    ~WallClockStep() { aud_utime_set_wall_offset_for_test(nullptr); }
    WallClockStep(const WallClockStep &) = delete;
    WallClockStep &operator=(const WallClockStep &) = delete;
};
