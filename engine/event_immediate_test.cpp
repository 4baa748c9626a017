/*
 * Runs the one-shot event against a recording pool and checks when it fires, what it reports and
 * how it is saved. No clock is involved: the event decides by its active flag and fire count
 * alone, so a null context is enough to drive it.
 */
#include "engine/event_immediate.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object_test_support.h"
#include "foundation/xml/xml_document.h"

using objecttest::Parse;
using objecttest::RECORDING_POOL;

namespace {

TEST(ImmediateTest, FiresOncePerStartOfItsPool) {
    RECORDING_POOL pool;
    EVENT_IMMEDIATE event(&pool);
    event.SetObjectName("Start");
    EXPECT_EQ(event.CheckEvent(nullptr), EventFired);
    EXPECT_EQ(event.CheckEvent(nullptr), EventNotFired);
    // Stands for a new start of the pool; the count goes back to 0, so the next check fires and
    // leaves 1, not 2.
    EXPECT_EQ(event.Reset(), 0);
    EXPECT_EQ(event.CheckEvent(nullptr), EventFired);
    EXPECT_EQ(event.FireCount(), 1);
    // The reports stay in the pool across Reset, one for each firing.
    ASSERT_EQ(pool.reports.size(), 2u);
    EXPECT_EQ(pool.reports[0].key, "ImmediateFired");
    EXPECT_EQ(pool.reports[0].level, 1);
    EXPECT_EQ(pool.reports[0].objectName, "Start");
}

TEST(ImmediateTest, AnInactiveOneNeverFires) {
    RECORDING_POOL pool;
    EVENT_IMMEDIATE event(&pool);
    XML_DOCUMENT document;
    ASSERT_EQ(event.LoadFromElement(Parse(&document, "<IMMEDIATE Name=\"Off\" Active=\"0\"/>")), 0);
    EXPECT_EQ(event.CheckEvent(nullptr), EventNotFired);
    EXPECT_EQ(event.FireCount(), 0);
    EXPECT_TRUE(pool.reports.empty());
}

TEST(ImmediateTest, SavesUnderItsKeyword) {
    EVENT_IMMEDIATE event(nullptr);
    event.SetObjectName("Start");
    XML_DOCUMENT document;
    ASSERT_EQ(event.SaveToElement(document.RootElement()), 0);
    char text[2000];
    ASSERT_EQ(document.SaveToBuffer(text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("<IMMEDIATE "), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("Name=\"Start\""), std::string::npos) << text;
    EXPECT_EQ(event.AcceptsLinks(), 0);
}

}  // namespace
