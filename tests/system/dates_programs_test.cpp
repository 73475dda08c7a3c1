// Dates, programs, the command line and the environment.
#include "runner/system/date_time.h"
#include "tests/system/system_test_util.h"

#include <cmath>
#include <sys/stat.h>

namespace {

// Returns the day serial through the registry. Day 0 is 1899-12-30, so 1900-01-01 is day 2 and
// 2007-01-01 is day 39083.
double date(int y, int m, int d) {
    return sysr("date_create_date", {y, m, d});
}

TEST_F(system_files, DatesAcrossLeapYearsAndTheLimits) {
    EXPECT_EQ(date(1899, 12, 30), 0);
    EXPECT_EQ(date(1900, 1, 1), 2);
    EXPECT_EQ(date(2007, 1, 1), 39083);
    struct Valid {
        int y, m, d;
        bool valid;
    };
    // The leap rule cases: 2008 and 2000 have a Feb 29, 2007 and 1900 do not. Years run from 1 to
    // 9999. Month 13, April 31 and day 0 are refused.
    const Valid cases[] = {{2007, 2, 29, false}, {2008, 2, 29, true},  {1900, 2, 29, false},
                           {2000, 2, 29, true},  {1, 1, 1, true},      {9999, 12, 31, true},
                           {0, 12, 31, false},   {10000, 1, 1, false}, {2007, 13, 1, false},
                           {2007, 4, 31, false}, {2007, 4, 0, false}};
    for (const Valid& c : cases)
        EXPECT_EQ(sysr("date_valid_date", {c.y, c.m, c.d}), c.valid)
            << c.y << "-" << c.m << "-" << c.d;
    // An invalid date leaves the registry's default result.
    EXPECT_EQ(sysr("date_create_date", {2007, 2, 29}), 0);
    EXPECT_EQ(sysr("date_valid_time", {23, 59, 59}), 1);
    // Hours run 0 to 23, so 24:00:00 is refused.
    EXPECT_EQ(sysr("date_valid_time", {24, 0, 0}), 0);
    // Minute 60 is refused even on a valid leap day.
    EXPECT_EQ(sysr("date_valid_datetime", {2008, 2, 29, 12, 60, 0}), 0);

    const double dt = sysr("date_create_datetime", {2008, 2, 29, 13, 45, 30});
    EXPECT_EQ(sysr("date_get_year", {dt}), 2008);
    EXPECT_EQ(sysr("date_get_month", {dt}), 2);
    EXPECT_EQ(sysr("date_get_day", {dt}), 29);
    EXPECT_EQ(sysr("date_get_hour", {dt}), 13);
    EXPECT_EQ(sysr("date_get_minute", {dt}), 45);
    EXPECT_EQ(sysr("date_get_second", {dt}), 30);
    // Feb 29 is day 60: the 31 days of January plus 29.
    EXPECT_EQ(sysr("date_get_day_of_year", {dt}), 60);
    // Counts whole days before the date: 59 days of 24 hours, plus 13 hours.
    EXPECT_EQ(sysr("date_get_hour_of_year", {dt}), 59 * 24 + 13);
    EXPECT_EQ(sysr("date_get_second_of_year", {dt}), ((59 * 24 + 13) * 60 + 45) * 60 + 30);
    EXPECT_EQ(sysr("date_days_in_month", {dt}), 29);
    EXPECT_EQ(sysr("date_days_in_year", {dt}), 366);
    EXPECT_EQ(sysr("date_leap_year", {date(2100, 1, 1)}), 0);
    EXPECT_EQ(syss("date_datetime_string", {dt}), "2008-02-29 13:45:30");
    // A whole-number value has no time part and prints as the date alone.
    EXPECT_EQ(syss("date_datetime_string", {date(2008, 2, 29)}), "2008-02-29");
    EXPECT_EQ(syss("date_time_string", {dt}), "13:45:30");

    // Moving by months keeps the time and clamps the day.
    const double jan31 = sysr("date_create_datetime", {2008, 1, 31, 6, 0, 0});
    // One month from Jan 31 2008 clamps to Feb 29, the last day of the month; in 2007 (line below)
    // it clamps to Feb 28.
    EXPECT_EQ(sysr("date_get_day", {sysr("date_inc_month", {jan31, 1})}), 29);
    EXPECT_EQ(sysr("date_get_hour", {sysr("date_inc_month", {jan31, 1})}), 6);
    EXPECT_EQ(sysr("date_get_day", {sysr("date_inc_month", {date(2007, 1, 31), 1})}), 28);
    // Thirteen months back from 2007-03-31 reaches February 2006, clamped to the 28th.
    EXPECT_EQ(sysr("date_inc_month", {date(2007, 3, 31), -13}), date(2006, 2, 28));
    // The time is kept by adding dt's fraction, which is dt minus its truncated day.
    EXPECT_EQ(sysr("date_inc_year", {dt, 1}), date(2009, 2, 28) + (dt - std::trunc(dt)));
    // 10000 is past the valid years, so the default result 0 is returned.
    EXPECT_EQ(sysr("date_inc_year", {date(9999, 1, 1), 1}), 0); // past the last year
    // Each week adds 7 days, so 2 weeks from day 0 is day 14.
    EXPECT_EQ(sysr("date_inc_week", {0, 2}), 14);
    // Six hours is a quarter of a day.
    EXPECT_NEAR(sysr("date_inc_hour", {0, 6}), 0.25, 1e-12);

    // Weekdays and ISO weeks.
    EXPECT_EQ(sysr("date_get_weekday", {date(2007, 1, 1)}), 2); // a Monday
    // Day 0, a Saturday, gives 7, and Monday 2007-01-01 gives 2, so weekdays run from 1 (Sunday)
    // to 7.
    EXPECT_EQ(sysr("date_get_weekday", {date(1899, 12, 30)}), 7);
    // Six days before day 0 gives Sunday, so negative serials follow the same cycle.
    EXPECT_EQ(sysr("date_get_weekday", {date(1899, 12, 24)}), 1); // before day 0
    struct Week {
        int y, m, d, week;
    };
    // ISO weeks: week 1 holds the year's first Thursday. Friday 2010-01-01 is still in week 53 of
    // 2009, and 2008-12-29 is already week 1 of 2009.
    const Week weeks[] = {{2010, 1, 1, 53},   {2010, 1, 4, 1}, {2008, 12, 29, 1},
                          {2009, 12, 31, 53}, {2007, 1, 1, 1}, {2005, 1, 2, 53}};
    for (const Week& w : weeks)
        EXPECT_EQ(sysr("date_get_week", {date(w.y, w.m, w.d)}), w.week)
            << w.y << "-" << w.m << "-" << w.d;

    // Negative dates count the time forward from the day's start.
    const double before = sysr("date_create_datetime", {1899, 12, 29, 6, 0, 0});
    // The whole part -1 picks the day and the size of the fraction, 0.25, the time. So -1.25 is
    // 06:00 on 1899-12-29, not 18:00 a day earlier.
    EXPECT_EQ(before, -1.25);
    EXPECT_EQ(sysr("date_get_day", {before}), 29);
    EXPECT_EQ(sysr("date_get_hour", {before}), 6);
}

TEST_F(system_files, DateComparisonsAndSpans) {
    // One millisecond expressed in days.
    const double ms = 1.0 / 86400000;
    const double d = 39083.5;
    // Comparisons round to the millisecond: half a millisecond apart compares equal, two apart do
    // not.
    EXPECT_EQ(sysr("date_compare_datetime", {d, d + 0.5 * ms}), 0);
    EXPECT_EQ(sysr("date_compare_datetime", {d, d + 2 * ms}), -1);
    EXPECT_EQ(sysr("date_compare_datetime", {d + 2 * ms, d}), 1);
    // compare_date ignores the time, so 39083.5 and 39083.9 fall on the same day.
    EXPECT_EQ(sysr("date_compare_date", {d, 39083.9}), 0);
    EXPECT_EQ(sysr("date_compare_date", {d, 39084.1}), -1);
    // compare_time ignores the day and compares only the fraction.
    EXPECT_EQ(sysr("date_compare_time", {d, 100.5 + 0.5 * ms}), 0);
    EXPECT_EQ(sysr("date_compare_time", {d, 100.25}), 1);
    EXPECT_EQ(sysr("date_date_of", {d}), 39083);
    EXPECT_EQ(sysr("date_time_of", {d}), 0.5);
    EXPECT_EQ(sysr("date_day_span", {1, 8}), 7);
    EXPECT_EQ(sysr("date_week_span", {1, 8}), 1);
    // 1 to 1.5 is half a day, which is 12 hours.
    EXPECT_EQ(sysr("date_hour_span", {1, 1.5}), 12);
    // A year span counts 365.25 days as one year.
    EXPECT_DOUBLE_EQ(sysr("date_year_span", {0, 365.25}), 1);
    // A month is 30.4375 days (365.25 / 12), and the span is 1 even from the later date back to
    // the earlier one.
    EXPECT_DOUBLE_EQ(sysr("date_month_span", {30.4375, 0}), 1);
    // A value just short of midnight rounds to the next day at the millisecond.
    EXPECT_EQ(sysr("date_get_day", {39083.99999999999}), 2);
    const double now = sysr("date_current_datetime");
    // is_today compares only the date, so now matches and now - 1 (yesterday) does not.
    EXPECT_EQ(sysr("date_is_today", {now}), 1);
    EXPECT_EQ(sysr("date_is_today", {now - 1}), 0);
    EXPECT_EQ(sysr("date_current_date"), std::trunc(now));
    EXPECT_TRUE(no_error());
}

TEST_F(system_files, ExecuteProgramPassesArgumentsExactly) {
    {
        std::ofstream program(dir / "echo_args");
        // The script writes each argument it gets in brackets, one per line, so the argument split
        // can be read back exactly.
        program << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\n";
    }
    chmod((dir / "echo_args").c_str(), 0755);
    const std::string program = (dir / "echo_args").string();
    sys("execute_program", {program, "\"two words\" q\\\"uote ;rm${IFS}x $(id) 'single'", 1});
    EXPECT_TRUE(no_error());
    // Only double quotes group words and only a backslash escapes a quote. $, ;, $( ) and single
    // quotes pass as literal characters, so no shell expansion takes place.
    EXPECT_EQ(read_file("args.txt"), "[two words]\n[q\"uote]\n[;rm${IFS}x]\n[$(id)]\n['single']\n");
    sys("execute_program", {"/no/such/program", "", 1});
    // A program that cannot be started reports an error naming its path.
    EXPECT_TRUE(took_error("Cannot execute /no/such/program"));
}

TEST_F(system_files, EnvironmentAndParameters) {
    setenv("SYSTEM_TEST_VALUE", "a b", 1);
    // A value with a space comes back unchanged, and an unset variable reads as "".
    EXPECT_EQ(syss("environment_get_variable", {"SYSTEM_TEST_VALUE"}), "a b");
    EXPECT_EQ(syss("environment_get_variable", {"SYSTEM_TEST_MISSING"}), "");
    // Without a game run there are no parameters, and every index reads as "".
    EXPECT_EQ(sysr("parameter_count"), 0);
    EXPECT_EQ(syss("parameter_string", {5}), "");
    EXPECT_EQ(syss("parameter_string", {-1}), "");
}

} // namespace
