#pragma once
// Date-times of the game's date functions: a real whose whole part counts days since
// 30 December 1899 (day 0) and whose fraction is the time of day (0.5 is noon). Days before
// day 0 are negative, with the time still counted forward (-1.25 is 29 December 1899, 6:00).
// Years run from 1 to 9999 in the Gregorian calendar.
#include <cstdint>
#include <optional>
#include <string>

constexpr double kMillisecondsPerDay = 86400000.0;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool leap_year(int year);
int days_in_month(int year, int month);
bool valid_date(int year, int month, int day);
bool valid_time(int hour, int minute, int second);

// Day number of a valid date; the parts are not checked.
double encode_date(int year, int month, int day);
// A date (whole) and a time (fraction) joined so that negative dates count time forward.
double join_date_time(double date, double time);
double encode_time(int hour, int minute, int second, int millisecond = 0);
// The parts of a date-time, rounded to the millisecond (so 0.9999999999 is the next day).
DateParts decode(double date_time);

// date moved by whole months, keeping the time; a day past the new month's end becomes its
// last day. Nothing when the year leaves 1 .. 9999.
std::optional<double> add_months(double date_time, int64_t months);
// 1 Sunday .. 7 Saturday.
int weekday(double date_time);
// ISO 8601: weeks start on Monday; week 1 holds the year's first Thursday.
int iso_week(double date_time);
int day_of_year(double date_time);

// Now in local time, to the millisecond.
double current_date_time();

// As text: "2007-01-31", "13:05:09", and both with a blank between (a date-time whose time
// is midnight is written as its date alone).
std::string date_text(double date_time);
std::string time_text(double date_time);
std::string date_time_text(double date_time);
