/*
 * Reads the real-time clock as local calendar time and, separately, a steady clock that setting
 * the time does not move.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

DateTime SystemClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
  // Ten million nanoseconds make a hundredth: 987,654,321 gives 98, and 99 is the most.
  out.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  out.dayOfWeek = local.tm_wday;
  return out;
}

std::int64_t SystemClock::monotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
