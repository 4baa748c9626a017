/*
 * Checks the lower bound of the log limit and the lookup by name, including inputs that must pass
 * unchanged or not be found.
 */
#include "engine/copied_settings.h"

#include <gtest/gtest.h>

TEST(CopiedSettings, StoredLogLimitBelowOneKilobyteCountsAsTheDefault) {
    struct Case {
        int id;
        int32_t stored;
        int32_t effective;
    };
    // 1 is the smallest limit kept. The other settings let zero and negative numbers through.
    const Case cases[] = {
        {SettingMaxLogFileSize, 0, 1000},   {SettingMaxLogFileSize, -7, 1000},
        {SettingMaxLogFileSize, 1, 1},      {SettingMaxLogFileSize, 250, 250},
        {SettingExecuteInfoLevel, 0, 0},    {SettingExecuteInfoLevel, -3, -3},
        {SettingMessageFlagsError, 0, 0},   {SettingBeep, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectiveSettingValue(c.id, c.stored), c.effective) << c.id << " " << c.stored;
}

TEST(CopiedSettings, NamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(FindCopiedSetting("ExecuteInfoLevel"), SettingExecuteInfoLevel);
    EXPECT_EQ(FindCopiedSetting("messageflagsinfo"), SettingMessageFlagsInfo);
    EXPECT_EQ(FindCopiedSetting("SERVERLANGUAGE"), SettingServerLanguage);
    // An unlisted name and null both give -1, which is no index into the table.
    EXPECT_EQ(FindCopiedSetting("ClearLogOnStart"), -1);
    EXPECT_EQ(FindCopiedSetting(nullptr), -1);
}
