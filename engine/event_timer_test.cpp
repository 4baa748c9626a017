/*
 * Drives the timer through a clock the tests set themselves, so each case can name the second at
 * which it must fire or stay silent. In the plain mode the clock returns a fixed local time; in
 * the zoned mode it derives local time from a UTC time that the test moves forward, which brings
 * in the summer-time changes. The fixture installs that clock and supplies a pool that records
 * reports, and most timers are loaded from element text. The last tests need no clock and check
 * the lists, the saved form and the output list.
 */
#include "engine/event_timer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/object_test_support.h"
#include "engine/run_context.h"
#include "foundation/clock.h"
#include "foundation/xml/xml_document.h"

using objecttest::Attribute;
using objecttest::Parse;
using objecttest::RECORDING_POOL;

namespace {

// The clock the timer reads: a local time that the test sets; with a zone
// rule in place the local time is derived from a UTC time instead.
DATE_TIME g_utc;
DATE_TIME g_local;
// Outlives a single test, and the zoned tests leave it true, so SetUp has to clear it.
bool g_zoned = false;

// A zone one hour east of UTC with summer time from the last Sunday of
// March to the last Sunday of October in 2024, both changes at 01:00 UTC:
// local 02:00 jumps to 03:00 on 31 March, local 03:00 falls back to 02:00
// on 27 October.
DATE_TIME LocalFromUtc(const DATE_TIME& utc) {
    DATE_TIME summerStart;
    DATE_TIME summerEnd;
    SetDateTime(&summerStart, 2024, 3, 31, 1, 0, 0, 0);
    SetDateTime(&summerEnd, 2024, 10, 27, 1, 0, 0, 0);
    // The start belongs to summer and the end does not: on 31 March 00:59:59 UTC is local 01:59:59
    // and 01:00:00 is 03:00:00; on 27 October 00:59:59 UTC is 02:59:59 and 01:00:00 is 02:00:00
    // again.
    const bool summer =
        CompareDateTimes(&utc, &summerStart) >= 0 && CompareDateTimes(&utc, &summerEnd) < 0;
    DATE_TIME local = utc;
    AddToDateTime(&local, 0, 0, 0, summer ? 2 : 1, 0, 0);
    return local;
}

// The clock function installed by the fixture. In the plain mode it gives g_local whichever time
// is asked for; only the zoned mode tells local time and UTC apart.
void TestClock(int local, DATE_TIME* dt) {
    if (!g_zoned) {
        *dt = g_local;
        return;
    }
    *dt = local ? LocalFromUtc(g_utc) : g_utc;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_zoned = false;
        SetClockForTesting(TestClock);
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    // A timer loaded from the element text of a task pool file.
    void Load(EVENT_TIMER* timer, const std::string& element) {
        XML_DOCUMENT document;
        XML_ELEMENT* root = Parse(&document, element);
        // ASSERT leaves only the function it stands in, so after a failure here the calling test
        // still goes on.
        ASSERT_NE(root, nullptr) << element;
        ASSERT_EQ(timer->LoadFromElement(root), 0);
    }

    static void At(const char* localText) { ParseDateTime(localText, &g_local); }

    // A fixture member, so it outlives the timers that the test bodies create with its address.
    RECORDING_POOL pool;
};

struct CHECK {
    const char* local;  // "YYYY-MM-DD HH:MM:SS"
    bool fires;
};

// The order of the checks matters: a firing takes its slot and so changes what later checks within
// that slot answer.
struct SCHEDULE_CASE {
    const char* what;
    const char* timer;  // the TIMER element
    std::vector<CHECK> checks;  // in this order, on one timer
};

// The daily window runs from TimeFix to one minute later. In the first case 12:01:00 is refused
// because 12:00:00 took the slot; in the second, a new timer fires at that same second. Days="3"
// picks the 1st, 4th, 7th and so on up to the 31st, then the 1st again. April 2024 has a fifth
// Monday (1, 8, 15, 22, 29), while the last one in May, the 27th, is the fourth. Cases about days
// alone check at 12:00:00, which lies in the default daily window.
const SCHEDULE_CASE kScheduleCases[] = {
    {"once a day: the minute from TimeFix, both ends included, then not again that day",
     "<TIMER><TimeFix>12:00:00</TimeFix></TIMER>",
     {{"2024-03-05 11:59:59", false},
      {"2024-03-05 12:00:00", true},
      {"2024-03-05 12:00:30", false},
      {"2024-03-05 12:01:00", false},
      {"2024-03-06 12:00:59", true}}},
    {"once a day: the window's last second still fires",
     "<TIMER><TimeFix>12:00:00</TimeFix></TIMER>",
     {{"2024-03-05 12:01:00", true}, {"2024-03-06 12:01:01", false}}},
    {"once a day: a TimeFix late in the day ends its window at midnight",
     "<TIMER><TimeFix>23:59:30</TimeFix></TIMER>",
     {{"2024-03-05 23:59:59", true}, {"2024-03-06 00:00:20", false}, {"2024-03-06 23:59:30", true}}},
    {"repeated: 30-minute slots from 08:00 to 17:00",
     "<TIMER TimeMode=\"2\" TimeFrom=\"08:00:00\" TimeTo=\"17:00:00\" TimeRepCount=\"30\""
     " TimeRepUnit=\"Minutes\"/>",
     {{"2024-03-05 07:59:59", false},
      {"2024-03-05 08:00:00", true},
      {"2024-03-05 08:29:59", false},
      {"2024-03-05 08:30:00", true},
      {"2024-03-05 16:59:59", true},
      {"2024-03-05 17:00:00", true},
      {"2024-03-05 17:00:30", false}}},
    {"repeated: a late start fires at once for the running slot",
     "<TIMER TimeMode=\"2\" TimeFrom=\"08:00:00\" TimeRepCount=\"30\" TimeRepUnit=\"Minutes\"/>",
     {{"2024-03-05 08:45:00", true}, {"2024-03-05 08:59:59", false}, {"2024-03-05 09:00:00", true}}},
    {"repeated: seconds and hours step too",
     "<TIMER TimeMode=\"2\" TimeRepCount=\"2\" TimeRepUnit=\"Hours\"/>",
     {{"2024-03-05 00:00:00", true}, {"2024-03-05 01:59:59", false}, {"2024-03-05 02:00:00", true}}},
    {"repeated: a day unit never steps", "<TIMER TimeMode=\"2\" TimeRepUnit=\"Days\"/>",
     {{"2024-03-05 00:00:00", false}, {"2024-03-05 12:00:00", false}}},
    {"repeated: a step of 0 never fires", "<TIMER TimeMode=\"2\" TimeRepCount=\"0\"/>",
     {{"2024-03-05 00:00:00", false}}},
    {"repeated: TimeFrom after TimeTo never fires",
     "<TIMER TimeMode=\"2\" TimeFrom=\"17:00:00\" TimeTo=\"08:00:00\"/>",
     {{"2024-03-05 17:00:00", false}, {"2024-03-05 08:00:00", false}}},
    {"an unknown time mode never fires", "<TIMER TimeMode=\"3\"/>",
     {{"2024-03-05 12:00:00", false}}},
    {"every third day: the count restarts on the 1st",
     "<TIMER DayMode=\"2\" Days=\"3\"/>",
     {{"2024-01-31 12:00:00", true},
      {"2024-02-01 12:00:00", true},
      {"2024-02-02 12:00:00", false},
      {"2024-02-04 12:00:00", true}}},
    {"every 0th day is no day", "<TIMER DayMode=\"2\" Days=\"0\"/>",
     {{"2024-02-01 12:00:00", false}}},
    {"weekdays", "<TIMER DayMode=\"3\" Weekdays=\"Monday,friday\"/>",
     {{"2024-03-04 12:00:00", true},
      {"2024-03-05 12:00:00", false},
      {"2024-03-08 12:00:00", true},
      {"2024-03-10 12:00:00", false}}},
    {"month days: an empty list keeps the 1st",
     "<TIMER DayMode=\"4\"><MONTHLY-DAYS/></TIMER>",
     {{"2024-03-01 12:00:00", true}, {"2024-03-02 12:00:00", false}, {"2024-04-01 12:00:00", true}}},
    {"month days: day 31 only in months that have it",
     "<TIMER DayMode=\"4\"><MONTHLY-DAYS><ITEM Day=\"31\"/></MONTHLY-DAYS></TIMER>",
     {{"2024-03-31 12:00:00", true},
      {"2024-04-30 12:00:00", false},
      {"2024-03-01 12:00:00", false},
      {"2024-05-31 12:00:00", true}}},
    {"month weekdays: the fifth Monday",
     "<TIMER DayMode=\"5\"><MONTHLY-WEEKDAYS><ITEM Day=\"Monday\" Index=\"5\"/>"
     "</MONTHLY-WEEKDAYS></TIMER>",
     {{"2024-04-01 12:00:00", false},
      {"2024-04-22 12:00:00", false},
      {"2024-04-29 12:00:00", true},
      {"2024-05-27 12:00:00", false},
      {"2024-09-30 12:00:00", true}}},
    {"month weekdays: the first Tuesday",
     "<TIMER DayMode=\"5\"><MONTHLY-WEEKDAYS><ITEM Day=\"Tuesday\"/></MONTHLY-WEEKDAYS></TIMER>",
     {{"2024-04-02 12:00:00", true}, {"2024-04-09 12:00:00", false}, {"2024-05-07 12:00:00", true}}},
    {"yearly dates: 29 February only in leap years",
     "<TIMER DayMode=\"6\"><YEARLY-DATES><ITEM Month=\"2\" Day=\"29\"/></YEARLY-DATES></TIMER>",
     {{"2023-02-28 12:00:00", false},
      {"2023-03-01 12:00:00", false},
      {"2024-02-29 12:00:00", true},
      {"2025-02-28 12:00:00", false}}},
    {"an unknown day mode never fires", "<TIMER DayMode=\"7\"/>",
     {{"2024-03-05 12:00:00", false}}},
    {"date frame: both bounds on one day",
     "<TIMER FrameMode=\"3\" DateFrom=\"2024-03-05\" DateTo=\"2024-03-05\"/>",
     {{"2024-03-04 12:00:00", false}, {"2024-03-05 12:00:00", true}, {"2024-03-06 12:00:00", false}}},
    {"date frame: the default frame ended in 2010", "<TIMER FrameMode=\"3\"/>",
     {{"2010-12-31 12:00:00", true}, {"2011-01-01 12:00:00", false}}},
    {"frame mode 2 never fires", "<TIMER FrameMode=\"2\"/>", {{"2024-03-05 12:00:00", false}}},
    {"an inactive timer never fires", "<TIMER Active=\"0\"/>", {{"2024-03-05 12:00:00", false}}},
};

// Each case gets a new timer, so no slot taken in one case blocks the next, while the checks
// inside a case share one.
TEST_F(TimerTest, FiresOncePerSlotOfItsSchedule) {
    for (const SCHEDULE_CASE& c : kScheduleCases) {
        SCOPED_TRACE(c.what);
        EVENT_TIMER timer(&pool);
        Load(&timer, c.timer);
        for (const CHECK& check : c.checks) {
            At(check.local);
            RUN_CONTEXT context;
            EXPECT_EQ(timer.CheckEvent(&context), check.fires ? EventFired : EventNotFired)
                << check.local;
        }
    }
}

// Follows the count from firing to output variable: three slots a minute apart, then a firing
// without a context and one with variables switched off.
TEST_F(TimerTest, CountsFiringsIntoTheTickContextAndReports) {
    EVENT_TIMER timer(&pool);
    Load(&timer, "<TIMER Name=\"Clock\" Qualifier=\"T\" TimeMode=\"2\" TimeRepCount=\"1\""
                 " TimeRepUnit=\"Minutes\"/>");
    char text[50];
    for (int minute = 0; minute < 3; ++minute) {
        g_local = {5, 3, 2024, 9, minute, 0, 0};
        RUN_CONTEXT context;
        ASSERT_EQ(timer.CheckEvent(&context), EventFired);
        context.GetVariableText("T.TotalTimesFired", text, sizeof text);
        EXPECT_EQ(std::string(text), std::to_string(minute + 1));
    }
    ASSERT_EQ(pool.reports.size(), 3u);
    EXPECT_EQ(pool.reports[0].key, "TimerFired");
    EXPECT_EQ(pool.reports[0].level, 1);
    EXPECT_EQ(pool.reports[0].objectName, "Clock");

    // Without a context it still counts and reports; CreateVars 0 writes nothing.
    g_local = {5, 3, 2024, 9, 3, 0, 0};
    EXPECT_EQ(timer.CheckEvent(nullptr), EventFired);
    EXPECT_EQ(timer.FireCount(), 4);
    EXPECT_EQ(pool.reports.size(), 4u);
    // CreateVars stops only the variable: the context stays empty while the count still goes to 5.
    timer.SetAttributeText(ObjAttrCreateVars, "0");
    g_local = {5, 3, 2024, 9, 4, 0, 0};
    RUN_CONTEXT context;
    EXPECT_EQ(timer.CheckEvent(&context), EventFired);
    EXPECT_EQ(context.First(), nullptr);
    EXPECT_EQ(timer.FireCount(), 5);
}

// All three checks lie in the one daily slot of 12:00:00. The second is refused because that slot
// is already taken. Reset does not clear the remembered slot, but it sets the count to 0, and the
// timer compares slots only when the count is above 0, so the third check fires.
TEST_F(TimerTest, ResetLetsTheSameSlotFireAgain) {
    EVENT_TIMER timer(&pool);
    Load(&timer, "<TIMER><TimeFix>12:00:00</TimeFix></TIMER>");
    At("2024-03-05 12:00:10");
    EXPECT_EQ(timer.CheckEvent(nullptr), EventFired);
    At("2024-03-05 12:00:20");
    EXPECT_EQ(timer.CheckEvent(nullptr), EventNotFired);
    EXPECT_EQ(timer.Reset(), 0);
    EXPECT_EQ(timer.FireCount(), 0);
    At("2024-03-05 12:00:30");
    EXPECT_EQ(timer.CheckEvent(nullptr), EventFired);
    EXPECT_EQ(timer.FireCount(), 1);
}

// Works on its own copy of the date, so callers keep theirs; a shift of 1 from 2024-03-31 gives
// 2024-04-01.
std::string DateText(DATE_TIME date, int dayShift) {
    AddToDateTime(&date, 0, 0, dayShift, 0, 0, 0);
    char text[20];
    FormatDateText(&date, text, sizeof text);
    return text;
}

// Runs a timer through the zone's local clock while UTC advances in steps
// of 20 seconds over four days around the given day; answers the local
// fire times on that day and the days before and after it.
std::map<std::string, std::vector<std::string>> FiringsAround(EVENT_TIMER* timer,
                                                              const DATE_TIME& day) {
    g_zoned = true;
    g_utc = day;
    // Starts at noon UTC two days before the given day. For 2024-03-31 the run goes from 29 March
    // 12:00 to 2 April 12:00, which covers all of 30 March, 31 March and 1 April in local time
    // too.
    AddToDateTime(&g_utc, 0, 0, -2, 12, 0, 0);
    std::map<std::string, std::vector<std::string>> firings;
    // Creates the three keys in advance: a day without a firing then shows an empty list, and
    // firings on other days find no key and are dropped.
    for (int shift = -1; shift <= 1; ++shift) firings[DateText(day, shift)];
    // 180 steps of 20 seconds make an hour. The steps hit each full minute, so a slot that starts
    // on one is recorded at its exact start.
    for (int step = 0; step < 4 * 24 * 180; ++step) {
        if (timer->CheckEvent(nullptr) == EventFired) {
            // UTC moves on only at the end of the step, so this is still the local time of the
            // check.
            DATE_TIME local = LocalFromUtc(g_utc);
            char time[20];
            FormatTimeText(&local, time, sizeof time);
            auto found = firings.find(DateText(local, 0));
            if (found != firings.end()) found->second.push_back(time);
        }
        AddToDateTime(&g_utc, 0, 0, 0, 0, 0, 20);
    }
    return firings;
}

// Each case runs over three local days with the change in the middle, and the plain days on either
// side show what the schedule does without it.
TEST_F(TimerTest, DaylightSavingChangesInBothDirections) {
    struct DST_CASE {
        const char* what;
        const char* timer;
        const char* changeDate;
        std::vector<std::string> onChangeDay;  // local fire times on the day of the change
        // Firings expected on the day before and on the day after; half-hour slots from 01:00 to
        // 03:00 make 5, against 7 on the long day.
        size_t firingsOnPlainDay;
    };
    const DST_CASE cases[] = {
        // A daily time outside the shifted hour fires exactly once on both days.
        {"spring, daily 12:00", "<TIMER><TimeFix>12:00:00</TimeFix></TIMER>",
         "2024-03-31", {"12:00:00"}, 1},
        {"autumn, daily 12:00", "<TIMER><TimeFix>12:00:00</TimeFix></TIMER>",
         "2024-10-27", {"12:00:00"}, 1},
        // Inside the shifted hour: the skipped 02:30 never comes, so the
        // timer misses that day; the repeated 02:30 is the slot it already
        // fired for, so it fires once.
        {"spring, daily 02:30", "<TIMER><TimeFix>02:30:00</TimeFix></TIMER>",
         "2024-03-31", {}, 1},
        {"autumn, daily 02:30", "<TIMER><TimeFix>02:30:00</TimeFix></TIMER>",
         "2024-10-27", {"02:30:00"}, 1},
        // Hourly slots follow the wall clock: the short day has no 02:00, and
        // on the long day the second 02:00 hour is the slot already fired.
        {"autumn, hourly from 01:00 to 04:00",
         "<TIMER TimeMode=\"2\" TimeFrom=\"01:00:00\" TimeTo=\"04:00:00\" TimeRepCount=\"1\"/>",
         "2024-10-27", {"01:00:00", "02:00:00", "03:00:00", "04:00:00"}, 4},
        {"spring, hourly from 01:00 to 04:00",
         "<TIMER TimeMode=\"2\" TimeFrom=\"01:00:00\" TimeTo=\"04:00:00\" TimeRepCount=\"1\"/>",
         "2024-03-31", {"01:00:00", "03:00:00", "04:00:00"}, 4},
        // Half-hour slots compare with the last slot only: when the clock
        // falls back, 02:00 and 02:30 are new slots again and fire a second
        // time, an hour of real time after the first.
        {"autumn, every 30 minutes from 01:00 to 03:00",
         "<TIMER TimeMode=\"2\" TimeFrom=\"01:00:00\" TimeTo=\"03:00:00\" TimeRepCount=\"30\""
         " TimeRepUnit=\"Minutes\"/>",
         "2024-10-27",
         {"01:00:00", "01:30:00", "02:00:00", "02:30:00", "02:00:00", "02:30:00", "03:00:00"},
         5},
    };
    for (const DST_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        EVENT_TIMER timer(&pool);
        Load(&timer, c.timer);
        DATE_TIME day;
        ParseDateTime(c.changeDate, &day);
        auto firings = FiringsAround(&timer, day);
        EXPECT_EQ(firings[c.changeDate], c.onChangeDay);
        // The days before and after see the plain schedule.
        for (int shift : {-1, 1})
            EXPECT_EQ(firings[DateText(day, shift)].size(), c.firingsOnPlainDay) << shift;
    }
}

// The pass leaves a pool alone while its timers say they are quiet. A timer
// asked only once its quiet has ended must fire at the same moments as one
// asked every second: across midnights, both summer-time changes, a clock
// set back by hand and one set forward.
TEST_F(TimerTest, AskedOnlyWhenNoLongerQuietItFiresAtTheSameMoments) {
    // The mix covers daily windows, one of them cut at midnight, short and long steps, day and
    // date limits, and timers that can never fire.
    const char* const timers[] = {
        "<TIMER><TimeFix>12:00:00</TimeFix></TIMER>",
        "<TIMER><TimeFix>02:30:00</TimeFix></TIMER>",
        "<TIMER><TimeFix>23:59:30</TimeFix></TIMER>",
        "<TIMER TimeMode=\"2\" TimeFrom=\"01:00:00\" TimeTo=\"03:00:00\" TimeRepCount=\"30\""
        " TimeRepUnit=\"Minutes\"/>",
        "<TIMER TimeMode=\"2\" TimeFrom=\"11:59:00\" TimeTo=\"12:01:10\" TimeRepCount=\"7\""
        " TimeRepUnit=\"Seconds\"/>",
        "<TIMER TimeMode=\"2\" TimeRepCount=\"1\"/>",
        "<TIMER TimeMode=\"2\" TimeFrom=\"17:00:00\" TimeTo=\"08:00:00\"/>",
        "<TIMER TimeMode=\"2\" TimeRepUnit=\"Days\"/>",
        "<TIMER TimeMode=\"3\"/>",
        "<TIMER DayMode=\"3\" Weekdays=\"Sunday\"><TimeFix>00:00:30</TimeFix></TIMER>",
        "<TIMER FrameMode=\"3\" DateFrom=\"2024-03-30\" DateTo=\"2024-03-31\" TimeMode=\"2\""
        " TimeRepCount=\"90\" TimeRepUnit=\"Minutes\"/>",
        "<TIMER Active=\"0\"/>",
    };
    // One step is one second, 36 hours in all from noon UTC on the day before the change.
    constexpr int kSteps = 36 * 3600;
    for (const char* change : {"2024-03-31", "2024-10-27"}) {
        for (const char* element : timers) {
            SCOPED_TRACE(std::string(change) + " " + element);
            EVENT_TIMER every(&pool);
            EVENT_TIMER quiet(&pool);
            Load(&every, element);
            Load(&quiet, element);
            g_zoned = true;
            ParseDateTime(change, &g_utc);
            AddToDateTime(&g_utc, 0, 0, -1, 12, 0, 0);
            std::vector<std::string> everyFired;
            std::vector<std::string> quietFired;
            // Until there is a first answer nothing may be skipped, so the first step asks the
            // timer.
            bool known = false;
            DATE_TIME since = {};
            DATE_TIME until = {};
            int skipped = 0;
            for (int step = 0; step < kSteps; ++step) {
                // The two hand changes come after the zone change at step 46800. At step 64800 the
                // clock goes from 06:00 back to 04:30 UTC, and at step 97200 from 13:30 on to
                // 15:30.
                if (step == kSteps / 2) AddToDateTime(&g_utc, 0, 0, 0, 0, -90, 0);
                if (step == kSteps * 3 / 4) AddToDateTime(&g_utc, 0, 0, 0, 2, 0, 0);
                const DATE_TIME local = LocalFromUtc(g_utc);
                char text[20];
                if (every.CheckEvent(nullptr) == EventFired) {
                    FormatDateTime(&local, text, sizeof text);
                    everyFired.push_back(text);
                }
                // The answer holds from since up to but not including until. A time before since
                // means that the clock was set back, so the timer has to be asked again, even
                // though until is still ahead.
                if (known && CompareDateTimes(&since, &local) <= 0 && CompareDateTimes(&local, &until) < 0) {
                    ++skipped;
                } else {
                    if (quiet.CheckEvent(nullptr) == EventFired) {
                        FormatDateTime(&local, text, sizeof text);
                        quietFired.push_back(text);
                    }
                    // Asked after the check, so that a slot just fired for counts as taken; asked
                    // before it, the answer would have to treat that slot as still due.
                    known = quiet.QuietUntil(local, &until);
                    since = local;
                }
                AddToDateTime(&g_utc, 0, 0, 0, 0, 0, 1);
            }
            EXPECT_EQ(quietFired, everyFired);
            EXPECT_EQ(quiet.FireCount(), every.FireCount());
            // Keeps the comparison meaningful: a QuietUntil that always answered false would also
            // match, but skip nothing.
            EXPECT_GT(skipped, kSteps / 2);
        }
    }
}

// Uses EXPECT, since ASSERT cannot stand in a function that returns a value; a failure is recorded
// and the text comes back anyway.
std::string Saved(EVENT_TIMER* timer) {
    XML_DOCUMENT document;
    EXPECT_EQ(timer->SaveToElement(document.RootElement()), 0);
    char text[8000];
    EXPECT_EQ(document.SaveToBuffer(text, sizeof text), 0);
    return text;
}

TEST_F(TimerTest, ListRowsCountByPositionAndStopAtTen) {
    EVENT_TIMER timer(&pool);
    std::string days = "<MONTHLY-DAYS><NOTE/><OTHER/><ITEM Day=\"15\"/>";
    // NOTE and OTHER take slots 0 and 1 and day 15 slot 2, so days 20 to 26 fill slots 3 to 9 and
    // day 27, the eleventh child, finds no slot.
    for (int i = 0; i < 8; ++i) days += "<ITEM Day=\"" + std::to_string(20 + i) + "\"/>";
    days += "</MONTHLY-DAYS>";
    Load(&timer, "<TIMER>" + days +
                     "<MONTHLY-WEEKDAYS><ITEM/><ITEM Day=\"friday\" Index=\"3\"/></MONTHLY-WEEKDAYS>"
                     "<YEARLY-DATES><ITEM Month=\"12\"/><ITEM Month=\"12\" Day=\"24\"/>"
                     "</YEARLY-DATES></TIMER>");
    const TIMER_SCHEDULE& s = timer.Schedule();
    // Slots 0 and 1 keep what they held; the eleventh child is ignored.
    EXPECT_EQ(s.monthDays[0], 1);
    EXPECT_EQ(s.monthDays[1], 0);
    EXPECT_EQ(s.monthDays[2], 15);
    EXPECT_EQ(s.monthDays[9], 26);
    // A row without attributes stands for the first Monday.
    EXPECT_EQ(s.monthWeekdayFlags[0], FlagMonday);
    EXPECT_EQ(s.monthWeekdayIndexes[0], 1);
    EXPECT_EQ(s.monthWeekdayFlags[1], FlagFriday);
    EXPECT_EQ(s.monthWeekdayIndexes[1], 3);
    EXPECT_EQ(s.yearMonths[0], 12);
    // The row had no Day, so it holds 0, and SaveLists leaves it out.
    EXPECT_EQ(s.yearDays[0], 0);
    EXPECT_EQ(s.yearDays[1], 24);

    // Rows that match nothing are not written back.
    const std::string text = Saved(&timer);
    EXPECT_NE(text.find("<YEARLY-DATES>"), std::string::npos) << text;
    EXPECT_EQ(text.find("Month=\"12\" Day=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("<ITEM Day=\"Friday\" Index=\"3\""), std::string::npos) << text;
}

// Loads attributes in both forms, on the tag and as children, then saves, loads and saves again.
// The two saved texts are compared with each other and not with the input, because saving changes
// spelling and order: "Monday,friday" becomes "Friday,Monday" and "minutes" becomes "Minutes".
TEST_F(TimerTest, SavesEveryAttributeAndReadsItBack) {
    EVENT_TIMER timer(&pool);
    Load(&timer,
         "<TIMER Name=\"Nightly\" Qualifier=\"N\" FrameMode=\"3\" DayMode=\"5\" TimeMode=\"2\">"
         "<DateFrom>2024-01-02</DateFrom><DateTo>2025-06-30</DateTo><Days>7</Days>"
         "<Weekdays>Monday,friday</Weekdays><TimeFix>06:05:04</TimeFix>"
         "<TimeFrom>01:00:00</TimeFrom><TimeTo>22:30:00</TimeTo><TimeRepCount>15</TimeRepCount>"
         "<TimeRepUnit>minutes</TimeRepUnit>"
         "<MONTHLY-WEEKDAYS><ITEM Day=\"Sunday\" Index=\"2\"/></MONTHLY-WEEKDAYS></TIMER>");
    EXPECT_EQ(Attribute(&timer, TimerAttrWeekdays), "Friday,Monday");
    EXPECT_EQ(Attribute(&timer, TimerAttrTimeRepUnit), "Minutes");
    EXPECT_EQ(Attribute(&timer, TimerAttrDateTo), "2025-06-30");
    EXPECT_EQ(Attribute(&timer, TimerAttrTimeFix), "06:05:04");
    EXPECT_EQ(Attribute(&timer, 999), "");
    EXPECT_EQ(timer.SetAttributeByName("Unknown", "1"), AttributeUnknown);

    const std::string text = Saved(&timer);
    EXPECT_NE(text.find("<TIMER "), std::string::npos) << text;
    EXPECT_NE(text.find("<Weekdays>Friday,Monday</Weekdays>"), std::string::npos) << text;
    EXPECT_NE(text.find("<TimeRepUnit>Minutes</TimeRepUnit>"), std::string::npos) << text;

    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    ASSERT_EQ(document.ParseText(text.c_str(), &line, &column), 0) << text;
    // A separate timer, so a value that was not saved would show up as a default in the second
    // text.
    EVENT_TIMER copy(&pool);
    ASSERT_EQ(copy.LoadFromElement(document.RootElement()), 0);
    EXPECT_EQ(Saved(&copy), text);
}

TEST_F(TimerTest, AnEmptyDayListSavesEmptyAndLoadsAsTheFirst) {
    EVENT_TIMER timer(&pool);
    // Slot 0 of a new timer holds 1, so clearing it empties the list. The saved empty element has
    // no row to fill slot 0 of the copy, which therefore keeps its own 1.
    timer.Schedule().monthDays[0] = 0;
    const std::string text = Saved(&timer);
    EXPECT_NE(text.find("<MONTHLY-DAYS/>"), std::string::npos) << text;

    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    ASSERT_EQ(document.ParseText(text.c_str(), &line, &column), 0);
    EVENT_TIMER copy(&pool);
    ASSERT_EQ(copy.LoadFromElement(document.RootElement()), 0);
    EXPECT_EQ(copy.Schedule().monthDays[0], 1);
}

TEST_F(TimerTest, ListsItsOneOutput) {
    EVENT_TIMER timer(&pool);
    // Old text in the buffer shows that the list replaces it and does not append to it.
    char text[200] = "left over";
    timer.ListOutputVariables(text, sizeof text);
    EXPECT_STREQ(text, "TotalTimesFired,long");
    timer.SetAttributeText(ObjAttrQualifier, "Q");
    timer.ListOutputVariables(text, sizeof text);
    EXPECT_STREQ(text, "Q.TotalTimesFired,long");
    EXPECT_EQ(timer.AcceptsLinks(), 0);
    EXPECT_EQ(timer.ReportFlags(), 0);
}

}  // namespace
