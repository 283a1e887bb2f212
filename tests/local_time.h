// A date and time in the local time zone, with daylight saving as it was on that day, as the
// seconds since 1970 that a file's time holds: a DOS file's date and time are local ones.
#pragma once

#include <time.h>

inline time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}
