// The date and time functions.
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"
#include "runner/system/builtins_files.h"
#include "runner/system/date_time.h"

#include <cmath>

namespace {

// Two date-times closer than this count as the same moment.
constexpr double kOneMillisecond = 1.0 / kMillisecondsPerDay;

// Truncating the current date-time drops its fraction of a day, which leaves midnight of the
// current day as a whole number of days.
double today() {
    return std::trunc(current_date_time());
}
double fraction(double x) {
    // std::trunc rounds toward zero, so a negative date-time gives a negative fraction: -1.25
    // yields -0.25.
    return x - std::trunc(x);
}

// The argument's calendar fields, read by the date functions.
DateParts parts(const RValue* args) {
    // Each call decodes the argument again, so second_of_year ends up decoding it three times
    // through its chain of calls.
    return decode(real_arg(args, 0));
}

// Returns 0 when the two values lie within the tolerance, otherwise -1 or 1 by their order; with a
// tolerance of one millisecond, values 0.3 ms apart compare as 0.
int compare(double a, double b, double tolerance) {
    if (std::fabs(a - b) < tolerance) return 0;
    return a < b ? -1 : 1;
}

void f_date_create_datetime(HANDLER_PARAMETERS) {
    const int y = int_arg(args, 0), mo = int_arg(args, 1), d = int_arg(args, 2);
    const int h = int_arg(args, 3), mi = int_arg(args, 4), s = int_arg(args, 5);
    // When any field is invalid the result is never set, so the script gets whatever the result
    // already held.
    if (valid_date(y, mo, d) && valid_time(h, mi, s))
        result.set_real(join_date_time(encode_date(y, mo, d), encode_time(h, mi, s)));
}
void f_date_create_date(HANDLER_PARAMETERS) {
    const int y = int_arg(args, 0), mo = int_arg(args, 1), d = int_arg(args, 2);
    // An invalid date leaves the result unset, as with date_create_datetime.
    if (valid_date(y, mo, d)) result.set_real(encode_date(y, mo, d));
}
void f_date_valid_datetime(HANDLER_PARAMETERS) {
    set_bool(result, valid_date(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2)) &&
                         valid_time(int_arg(args, 3), int_arg(args, 4), int_arg(args, 5)));
}
void f_date_valid_date(HANDLER_PARAMETERS) {
    set_bool(result, valid_date(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2)));
}
void f_date_valid_time(HANDLER_PARAMETERS) {
    set_bool(result, valid_time(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2)));
}

template <int64_t months_per_unit> void f_date_inc_months(HANDLER_PARAMETERS) {
    // Years arrive as 12 months per unit, so date_inc_year with 3 asks add_months for 36 months.
    // An empty answer from add_months leaves the result unset.
    const auto moved = add_months(real_arg(args, 0), int64_arg(args, 1) * months_per_unit);
    if (moved) result.set_real(*moved);
}
// Whole days, and the parts of a day, by which the other date_inc_* functions move.
// Unit lengths in days. They are named constants passed by reference because not every
// compiler in use takes a floating-point template argument yet.
constexpr double kWeek = 7.0, kDay = 1.0, kHour = 1.0 / 24, kMinute = 1.0 / 1440,
                 kSecond = 1.0 / 86400;
// Units per day, for the spans.
constexpr double kYearsPerDay = 1.0 / 365.25, kMonthsPerDay = 1.0 / 30.4375, kWeeksPerDay = 1.0 / 7,
                 kDaysPerDay = 1.0, kHoursPerDay = 24.0, kMinutesPerDay = 1440.0,
                 kSecondsPerDay = 86400.0;

template <const double& days_per_unit> void f_date_inc(HANDLER_PARAMETERS) {
    // The count is scaled to days and added: date_inc_hour with 6 adds 6 * (1/24) = 0.25 days.
    result.set_real(real_arg(args, 0) + int_arg(args, 1) * days_per_unit);
}

template <int DateParts::*field> void f_date_get(HANDLER_PARAMETERS) {
    // The pointer to member picks which decoded field is returned, so one template serves all six
    // date_get_* field functions.
    result.set_real(parts(args).*field);
}
void f_date_get_week(HANDLER_PARAMETERS) {
    result.set_real(iso_week(real_arg(args, 0)));
}
void f_date_get_weekday(HANDLER_PARAMETERS) {
    result.set_real(weekday(real_arg(args, 0)));
}
double hour_of_year(const RValue* args) {
    // Subtracting 1 makes the first day contribute no whole days. Tracing a date-time on day 2 at
    // 05:00 gives (2 - 1) * 24 + 5 = 29.
    return (day_of_year(real_arg(args, 0)) - 1) * 24.0 + parts(args).hour;
}
double minute_of_year(const RValue* args) {
    // Builds on the hour count. Continuing the example at minute 30 gives 29 * 60 + 30 = 1770.
    return hour_of_year(args) * 60 + parts(args).minute;
}
double second_of_year(const RValue* args) {
    // Builds on the minute count in the same way: 1770 * 60 plus the second field.
    return minute_of_year(args) * 60 + parts(args).second;
}
template <double (*of_year)(const RValue*)> void f_date_of_year(HANDLER_PARAMETERS) {
    // Lets the day, hour, minute and second counts share one handler shape in the table.
    result.set_real(of_year(args));
}
double day_of_year_arg(const RValue* args) {
    // Wraps day_of_year so that it has the argument-array signature f_date_of_year needs.
    return day_of_year(real_arg(args, 0));
}

template <const double& per_day> void f_date_span(HANDLER_PARAMETERS) {
    // The absolute difference makes the argument order irrelevant. A 1.5-day gap gives 36 with the
    // hour factor of 24. Years and months use the average lengths 365.25 and 30.4375 days, so
    // those spans are usually fractional.
    result.set_real(std::fabs(real_arg(args, 0) - real_arg(args, 1)) * per_day);
}

void f_date_compare_datetime(HANDLER_PARAMETERS) {
    result.set_real(compare(real_arg(args, 0), real_arg(args, 1), kOneMillisecond));
}
void f_date_compare_date(HANDLER_PARAMETERS) {
    // After truncation both values are whole days, so a tolerance of 0.5 returns 0 only for the
    // same day.
    result.set_real(compare(std::trunc(real_arg(args, 0)), std::trunc(real_arg(args, 1)), 0.5));
}
void f_date_compare_time(HANDLER_PARAMETERS) {
    // Only the fractions are compared, so the same clock time on different dates gives 0.
    result.set_real(
        compare(fraction(real_arg(args, 0)), fraction(real_arg(args, 1)), kOneMillisecond));
}

void f_date_days_in_month(HANDLER_PARAMETERS) {
    // The month's length comes from the argument's own year, so February follows that year's leap
    // rule.
    const DateParts p = parts(args);
    result.set_real(days_in_month(p.year, p.month));
}
void f_date_days_in_year(HANDLER_PARAMETERS) {
    result.set_real(leap_year(parts(args).year) ? 366 : 365);
}
void f_date_leap_year(HANDLER_PARAMETERS) {
    set_bool(result, leap_year(parts(args).year));
}
void f_date_is_today(HANDLER_PARAMETERS) {
    // The interval is half-open: midnight today counts as today, but midnight tomorrow (t + 1)
    // does not.
    const double d = real_arg(args, 0), t = today();
    set_bool(result, t <= d && d < t + 1);
}

template <std::string (*text)(double)> void f_date_text(HANDLER_PARAMETERS) {
    // The template argument chooses the text form: full, date only or time only.
    result.set_string(text(real_arg(args, 0)));
}

// Each entry gives the script name, the handler and the argument count. The one-line handlers are
// written in place as lambdas.
const RFunctionEntry kDateFunctions[] = {
    {"date_current_datetime", [](HANDLER_PARAMETERS) { result.set_real(current_date_time()); }, 0},
    {"date_current_date", [](HANDLER_PARAMETERS) { result.set_real(today()); }, 0},
    {"date_current_time",
     [](HANDLER_PARAMETERS) { result.set_real(fraction(current_date_time())); }, 0},
    {"date_create_datetime", f_date_create_datetime, 6},
    {"date_create_date", f_date_create_date, 3},
    {"date_valid_datetime", f_date_valid_datetime, 6},
    {"date_valid_date", f_date_valid_date, 3},
    {"date_valid_time", f_date_valid_time, 3},
    {"date_inc_year", f_date_inc_months<12>, 2},
    {"date_inc_month", f_date_inc_months<1>, 2},
    {"date_inc_week", f_date_inc<kWeek>, 2},
    {"date_inc_day", f_date_inc<kDay>, 2},
    {"date_inc_hour", f_date_inc<kHour>, 2},
    {"date_inc_minute", f_date_inc<kMinute>, 2},
    {"date_inc_second", f_date_inc<kSecond>, 2},
    {"date_get_year", f_date_get<&DateParts::year>, 1},
    {"date_get_month", f_date_get<&DateParts::month>, 1},
    {"date_get_day", f_date_get<&DateParts::day>, 1},
    {"date_get_hour", f_date_get<&DateParts::hour>, 1},
    {"date_get_minute", f_date_get<&DateParts::minute>, 1},
    {"date_get_second", f_date_get<&DateParts::second>, 1},
    {"date_get_week", f_date_get_week, 1},
    {"date_get_weekday", f_date_get_weekday, 1},
    {"date_get_day_of_year", f_date_of_year<day_of_year_arg>, 1},
    {"date_get_hour_of_year", f_date_of_year<hour_of_year>, 1},
    {"date_get_minute_of_year", f_date_of_year<minute_of_year>, 1},
    {"date_get_second_of_year", f_date_of_year<second_of_year>, 1},
    {"date_year_span", f_date_span<kYearsPerDay>, 2},
    {"date_month_span", f_date_span<kMonthsPerDay>, 2},
    {"date_week_span", f_date_span<kWeeksPerDay>, 2},
    {"date_day_span", f_date_span<kDaysPerDay>, 2},
    {"date_hour_span", f_date_span<kHoursPerDay>, 2},
    {"date_minute_span", f_date_span<kMinutesPerDay>, 2},
    {"date_second_span", f_date_span<kSecondsPerDay>, 2},
    {"date_compare_datetime", f_date_compare_datetime, 2},
    {"date_compare_date", f_date_compare_date, 2},
    {"date_compare_time", f_date_compare_time, 2},
    {"date_date_of", [](HANDLER_PARAMETERS) { result.set_real(std::trunc(real_arg(args, 0))); }, 1},
    {"date_time_of", [](HANDLER_PARAMETERS) { result.set_real(fraction(real_arg(args, 0))); }, 1},
    {"date_datetime_string", f_date_text<date_time_text>, 1},
    {"date_date_string", f_date_text<date_text>, 1},
    {"date_time_string", f_date_text<time_text>, 1},
    {"date_days_in_month", f_date_days_in_month, 1},
    {"date_days_in_year", f_date_days_in_year, 1},
    {"date_leap_year", f_date_leap_year, 1},
    {"date_is_today", f_date_is_today, 1},
};

} // namespace

void register_date_functions() {
    // Adds every entry of the date table to the function registry.
    register_functions(kDateFunctions);
}
