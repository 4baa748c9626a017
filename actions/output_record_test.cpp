// A record carries its outputs from the worker to the run unchanged, and
// never reaches the service's own variables.
#include "actions/output_record.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/process_wide_lists.h"

namespace {

// "(none)" keeps a variable that does not exist apart from one with an empty text.
std::string Text(RUN_CONTEXT& context, const char* name) {
    char buffer[1000] = "";
    if (context.GetVariableText(name, buffer, sizeof buffer) < 0) return "(none)";
    return buffer;
}

TEST(OutputRecord, AppliesValuesTypesAndOriginsThenIsEmpty) {
    RUN_CONTEXT context;
    // This variable exists beforehand, so ApplyTo has to assign to it, while Q.RecordNr and Raw
    // have to be appended.
    context.SetTextVariable("Q.name", "old");
    context.SetTextVariable("Keep", "k");
    context.SetResultCode(ResultNone);
    OUTPUT_RECORD record;
    EXPECT_TRUE(record.Empty());
    ASSERT_EQ(record.SetText("Q", "name", "Ann's {x}", OriginOutside), 0);
    ASSERT_EQ(record.SetLong("Q", "RecordNr", 7), 0);
    // The empty qualifier gives the plain name "Raw", and the zero byte in the middle shows that
    // the count decides the length, not a terminator.
    ASSERT_EQ(record.SetBlob("", "Raw", "a\0b", 3, OriginOutside), 0);
    record.SetResultCode(ResultOk);
    EXPECT_FALSE(record.Empty());
    ASSERT_EQ(record.ApplyTo(&context), 0);
    EXPECT_TRUE(record.Empty());

    EXPECT_EQ(Text(context, "Q.name"), "Ann's {x}");
    EXPECT_EQ(context.FindVariable("Q.name")->Origin(), OriginOutside);
    EXPECT_EQ(context.VariableType("Q.RecordNr"), VarLong);
    EXPECT_EQ(context.FindVariable("Q.RecordNr")->LongValue(), 7);
    char raw[8];
    EXPECT_EQ(context.GetVariableBytes("Raw", raw, sizeof raw), 3);
    EXPECT_EQ(Text(context, "Keep"), "k");
    EXPECT_EQ(context.ResultCode(), ResultOk);

    // The next record holds only what it sets; the result code stays when
    // the record sets none.
    ASSERT_EQ(record.SetLong("Q", "RecordNr", 8), 0);
    // The slot that held Q.name now carries Q.RecordNr; the context's own Q.name must not notice
    // the renaming.
    ASSERT_EQ(record.ApplyTo(&context), 0);
    EXPECT_EQ(context.FindVariable("Q.RecordNr")->LongValue(), 8);
    EXPECT_EQ(Text(context, "Q.name"), "Ann's {x}");
    EXPECT_EQ(context.ResultCode(), ResultOk);
}

// A record keeps its variables for the next one: a next record with other
// names, fewer of them or one name twice applies only what it set.
TEST(OutputRecord, AReusedRecordAppliesOnlyItsOwnValues) {
    OUTPUT_RECORD record;
    RUN_CONTEXT first;
    // A long value goes into the first slot, which the next record reuses for the short "sea".
    ASSERT_EQ(record.SetText("Q", "a", std::string(400, 'x').c_str()), 0);
    ASSERT_EQ(record.SetText("Q", "b", "bee"), 0);
    ASSERT_EQ(record.SetLong("Q", "n", 1), 0);
    ASSERT_EQ(record.ApplyTo(&first), 0);

    RUN_CONTEXT second;
    ASSERT_EQ(record.SetText("Q", "c", "sea", OriginOutside), 0);
    // The slots of Q.a and Q.b are now both named Q.c, and the slot of Q.n lies unused behind
    // them. The second value also brings the default origin, which must replace OriginOutside.
    ASSERT_EQ(record.SetText("Q", "c", "later"), 0);
    ASSERT_EQ(record.ApplyTo(&second), 0);
    EXPECT_EQ(Text(second, "Q.c"), "later");
    EXPECT_EQ(second.FindVariable("Q.c")->Origin(), OriginTaskPool);
    EXPECT_EQ(Text(second, "Q.a"), "(none)");
    EXPECT_EQ(Text(second, "Q.n"), "(none)");
    int count = 0;
    // Two slots were filled under one name, yet the context gets a single variable.
    for (VARIABLE* v = second.First(); v != nullptr; v = v->next) ++count;
    EXPECT_EQ(count, 1);

    EXPECT_TRUE(record.Empty());
    // A result code without any variable already counts as content.
    record.SetResultCode(ResultOk);
    EXPECT_FALSE(record.Empty());
    record.Clear();
    EXPECT_TRUE(record.Empty());
    ASSERT_EQ(record.SetLong("Q", "n", 2), 0);
    // Frees the chain while a value is pending, so the following SetText has to start from an
    // empty chain.
    record.Release();
    EXPECT_TRUE(record.Empty());
    ASSERT_EQ(record.SetText("Q", "b", "again"), 0);
    RUN_CONTEXT third;
    ASSERT_EQ(record.ApplyTo(&third), 0);
    EXPECT_EQ(Text(third, "Q.b"), "again");
    // The first context still has its values after the record's slots were renamed and freed,
    // since ApplyTo hands over copies.
    EXPECT_EQ(Text(first, "Q.a"), std::string(400, 'x'));
    EXPECT_EQ(Text(first, "Q.b"), "bee");
}

TEST(OutputRecord, RefusesProcessWideNames) {
    ParVariableList().AppendVariable(VARIABLE::Create("Par.Target", "mine"));
    OUTPUT_RECORD record;
    // Refused by the list its full name belongs to, whatever the type of the value; the next line
    // does the same with a number.
    EXPECT_EQ(record.SetText("", "Par.Target", "theirs"), -1);
    EXPECT_EQ(record.SetLong("", "sys.Day", 1), -1);
    EXPECT_EQ(record.SetText("Q", "Par.Target", "ok"), 0);
    RUN_CONTEXT context;
    record.ApplyTo(&context);
    EXPECT_EQ(Text(context, "Q.Par.Target"), "ok");
    // The lookup through the context still finds the process-wide value unchanged.
    EXPECT_EQ(Text(context, "Par.Target"), "mine");
    // Without a context nothing is written, and that counts as success.
    EXPECT_EQ(record.ApplyTo(nullptr), 0);
}

}  // namespace
