#pragma once
// The player service's time texts ("2026-03-01T12:00:00Z") and the clock the client reads.
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::friends {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

// Seconds since 1970-01-01 UTC as "%04d-%02d-%02dT%02d:%02d:%02dZ" (proleptic Gregorian).
std::string FormatTime(std::int64_t seconds);

// The reverse of FormatTime; 0 when fewer than six numbers are read or the month or the
// day is out of range. Hours, minutes and seconds are taken as they are.
std::int64_t ParseTime(std::string_view text);

// a + b and a - b, held at the ends of the 64-bit range instead of wrapping: the service's
// clock and waits come from its replies and may be any number.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSub(std::int64_t a, std::int64_t b);

// The local clock in whole seconds since 1970-01-01 UTC.
std::int64_t UnixNow();

}  // namespace vesk::friends
