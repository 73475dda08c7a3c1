/*
 * Converts between the game's real-valued date-times and calendar parts. Internally whole days are
 * counted from 1 January 1970, and kDayZero shifts them to the 1899 epoch. The decoders round to
 * whole milliseconds through milliseconds() and then split the result into a day number and a time
 * of day. The encoders build the day with days_from_civil and add the fraction through
 * join_date_time, so negative dates keep counting time forward. Month arithmetic, weekdays, ISO
 * weeks and the text forms all go through decode or day_number, so they share its rounding.
 */
#include "runner/system/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date, and back (the civil-calendar
// algorithms of H. Hinnant: exact for every year, no tables).
int64_t days_from_civil(int64_t y, int m, int d) {
    // Years are counted from March so that the leap day falls last; January and February belong to
    // the previous year, e.g. 15 February 2000 is handled as a month of 1999.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days (400*365 plus 97 leap days); the -399
    // rounds negative years down, so y = -1 gives era -1 rather than 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153*index + 2)/5 counts the days before a March-based month index, e.g. February is index
    // 11: (153*11 + 2)/5 = 337, the days from March through January.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverts days_from_civil with the same March-based years, e.g. z = 0 gives 1970-01-01.
void civil_from_days(int64_t z, DateParts& p) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    p.day = int(doy - (153 * mp + 2) / 5 + 1);
    p.month = int(mp < 10 ? mp + 3 : mp - 9);
    // mp counts from March, so January and February add one to the year.
    p.year = int(yoe + era * 400 + (p.month <= 2));
}

// Day 0 of the date-times, 30 December 1899, counted from 1 January 1970.
const int64_t kDayZero = days_from_civil(1899, 12, 30);

// Whole milliseconds of a date-time; a NaN or a value far outside the calendar gives 0.
int64_t milliseconds(double date_time) {
    // Rounding to the nearest millisecond makes 0.9999999999 the next day; the 1e17 limit keeps
    // the cast to int64_t in range.
    const double ms = std::nearbyint(date_time * kMillisecondsPerDay);
    return std::isfinite(ms) && std::fabs(ms) < 1e17 ? int64_t(ms) : 0;
}

int64_t day_number(double date_time) {
    // Integer division truncates toward zero, so -1.25 gives day -1 (29 December 1899), the same
    // whole part that join_date_time wrote.
    return milliseconds(date_time) / int64_t(kMillisecondsPerDay);
}

} // namespace

bool leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12, because it indexes kDays directly.
    return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

bool valid_date(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

bool valid_time(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

double encode_date(int year, int month, int day) {
    return double(days_from_civil(year, month, day) - kDayZero);
}

double join_date_time(double date, double time) {
    // For a negative date the time is subtracted so that the magnitude grows: date -1 and time
    // 0.25 give -1.25, which decode reads as 29 December 1899, 6:00.
    return date < 0 ? date - time : date + time;
}

double encode_time(int hour, int minute, int second, int millisecond) {
    // E.g. 12:00:00 gives 43200000 / 86400000 = 0.5.
    return (((hour * 60 + minute) * 60 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
}

DateParts decode(double date_time) {
    const int64_t ms = milliseconds(date_time);
    const int64_t day_ms = int64_t(kMillisecondsPerDay);
    DateParts p;
    civil_from_days(ms / day_ms + kDayZero, p);
    // The time of day is taken from the magnitude: -1.25 is 108000000 ms, and the remainder
    // 21600000 ms is 6:00.
    int64_t time = (ms < 0 ? -ms : ms) % day_ms;
    p.millisecond = int(time % 1000), time /= 1000;
    p.second = int(time % 60), time /= 60;
    p.minute = int(time % 60);
    p.hour = int(time / 60);
    return p;
}

std::optional<double> add_months(double date_time, int64_t months) {
    const DateParts p = decode(date_time);
    // Months become one running index from year 0, e.g. 31 January 2007 plus 1 gives 2007*12 + 1,
    // which is February 2007, and the day is then cut to 28.
    const int64_t index = int64_t(p.year) * 12 + (p.month - 1) + months;
    // Floor division, so negative indexes land in the previous year with a month of 1..12.
    const int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    const int month = int(index - year * 12) + 1;
    if (year < 1 || year > 9999) return std::nullopt;
    const int day = std::min(p.day, days_in_month(int(year), month));
    // The fraction is taken without its sign and joined again, so the time of a negative date
    // still counts forward.
    const double time = std::fabs(date_time - std::trunc(date_time));
    return join_date_time(encode_date(int(year), month, day), time);
}

int weekday(double date_time) {
    // Day 0 was a Saturday.
    const int64_t d = (day_number(date_time) + 6) % 7;
    // Day 0 gives (0 + 6) % 7 + 1 = 7, Saturday; day -1 gives 6, Friday.
    return int(d < 0 ? d + 7 : d) + 1;
}

int iso_week(double date_time) {
    const int64_t day = day_number(date_time);
    const int monday_based = (weekday(date_time) + 5) % 7; // Monday 0 .. Sunday 6
    // The Thursday of the same Monday-to-Sunday week decides the ISO year. E.g. Friday 1 January
    // 2021 has its Thursday on 31 December 2020, which is 365 days after 1 January 2020, so it is
    // week 365/7 + 1 = 53.
    const int64_t thursday = day - monday_based + 3;
    DateParts p;
    civil_from_days(thursday + kDayZero, p);
    const int64_t first = days_from_civil(p.year, 1, 1) - kDayZero;
    return int((thursday - first) / 7 + 1);
}

int day_of_year(double date_time) {
    const DateParts p = decode(date_time);
    return int(std::trunc(date_time - encode_date(p.year, 1, 1))) + 1;
}

double current_date_time() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The millisecond within the current second, taken from the epoch count because the
    // broken-down time carries only whole seconds.
    const int ms =
        int(duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return join_date_time(encode_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                          encode_time(local.tm_hour, local.tm_min, local.tm_sec, ms));
}

std::string date_text(double date_time) {
    const DateParts p = decode(date_time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
}

std::string time_text(double date_time) {
    const DateParts p = decode(date_time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buffer;
}

std::string date_time_text(double date_time) {
    const DateParts p = decode(date_time);
    // Milliseconds are ignored, so a time under one second after midnight still prints as the date
    // alone.
    if (p.hour == 0 && p.minute == 0 && p.second == 0) return date_text(date_time);
    return date_text(date_time) + " " + time_text(date_time);
}
