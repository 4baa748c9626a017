// The editing operations of a front end: paste and merge, deletion with
// links, and the raster.
#include <gtest/gtest.h>

#include <string>

#include "engine/flowctl_stop.h"
#include "engine/link.h"
#include "engine/plug.h"
#include "engine/pool_test_support.h"
#include "engine/task_pool.h"

// Pasted objects keep their own names only where this pool has none alike;
// they arrive selected and belong to this pool.
TEST(TaskPoolEditing, PasteMergesWithUniqueNames) {
    pooltest::ReportLog log;
    TASK_POOL pool;
    // The pool is still empty, so this first "A" keeps its name.
    pool.PasteTaskPoolText("<?xml version=\"1.0\"?><TASKPOOL><OBJECTS><STOP Name=\"A\">"
                           "<PLUGS><PLUG Id=\"1\"/></PLUGS></STOP></OBJECTS></TASKPOOL>");
    // The second "A" clashes and becomes "A 2", while "B" stays. The link is resolved in the
    // temporary pool, where its source is still called "A", and must follow that object through
    // the renaming.
    pool.PasteTaskPoolText(
        "<?xml version=\"1.0\"?><TASKPOOL><OBJECTS>"
        "<STOP Name=\"A\"><PLUGS><PLUG Id=\"1\"/></PLUGS></STOP>"
        "<STOP Name=\"B\"><PLUGS><PLUG Id=\"1\"/></PLUGS></STOP></OBJECTS>"
        "<LINKS><LINK FromObject=\"A\" FromPlug=\"1\" ToObject=\"B\" ToPlug=\"1\"/></LINKS>"
        "</TASKPOOL>");
    // A root other than TASKPOOL must add nothing, so the count below stays at 3.
    pool.PasteTaskPoolText("<?xml version=\"1.0\"?><other/>");
    ASSERT_EQ(pool.CountObjects(), 3);
    EXPECT_STREQ(pool.FirstObject()->Next()->ObjectName(), "A 2");
    EXPECT_EQ(pool.CountSelectedObjects(), 3);
    for (OBJECT* o = pool.FirstObject(); o != nullptr; o = o->Next())
        EXPECT_EQ(o->Owner(), &pool);
    ASSERT_NE(pool.FirstLink(), nullptr);
    EXPECT_STREQ(pool.FirstLink()->LinkFromObject()->ObjectName(), "A 2");

    // The last object is "B", the target of the only link, so the link has to go with it.
    pool.DeleteObject(pool.LastObject());
    EXPECT_EQ(pool.CountObjects(), 2);
    EXPECT_EQ(pool.FirstLink(), nullptr);
    // Neither the renaming nor the ignored paste may leave a report.
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

TEST(TaskPoolEditing, SnapToRaster) {
    struct CASE {
        const char* raster;
        int32_t value;
        int32_t expected;
    };
    // The cases cover both sides of a half step, a negative half, raster 0, and the lowest value,
    // whose magnitude does not fit in 32 bits.
    const CASE cases[] = {
        {"100", 149, 100}, {"100", 150, 200}, {"100", -150, -200},
        {"0", 137, 137},   {"100", INT32_MIN, -2147483600},
    };
    for (const CASE& c : cases) {
        TASK_POOL pool;
        pool.SetHeaderText(PoolHeaderRaster, c.raster);
        EXPECT_EQ(pool.SnapToRaster(c.value), c.expected) << c.raster << " " << c.value;
    }
    // This pool keeps its default raster of 100, so the centre moves to 100, 100: 15 to the right
    // and 40 down.
    TASK_POOL pool;
    RECT32 rect = {10, 10, 160, 110};  // centre 85, 60
    pool.SnapRectToRaster(&rect);
    EXPECT_EQ(rect.left, 25);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 175);
    EXPECT_EQ(rect.bottom, 150);
}
