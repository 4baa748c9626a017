#include <gtest/gtest.h>

#include <cstring>

#include "engine/run_context.h"

namespace {

TEST(ResultCodeName, CodesOneToFourHaveANameAndOthersNone) {
    RUN_CONTEXT context;
    char name[50];
    for (int32_t code : {0, 5, -1}) {
        context.SetResultCode(code);
        std::strcpy(name, "junk");
        context.ResultCodeText(name, sizeof name);
        EXPECT_STREQ(name, "") << code;
    }
    context.SetResultCode(ResultTimeout);
    context.ResultCodeText(name, sizeof name);
    EXPECT_STREQ(name, "Timeout");  // the English text, or the key itself without a catalogue
}

}  // namespace
