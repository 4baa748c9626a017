/*
 * Runs four reading and two writing threads against the process-wide variable lists and counts the
 * reads that show a mixed or unexpected text. Each thread has its own RUN_CONTEXT, so the contexts
 * meet only in those lists. The writers do a fixed number of steps, while the readers loop until
 * they are told to stop.
 */
#include "engine/process_wide_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_context.h"
#include "engine/variable_fixture.h"
#include "foundation/strings.h"

using variablefixture::FixedClockScope;
using variablefixture::ProcessWideListsScope;

namespace {

// Readers expand and compare process-wide values on their own contexts
// while writers replace them; every read recomputes the clock variables, so
// readers write too. Without the lock a reader would see a freed value,
// which AddressSanitizer reports.
TEST(ProcessWideLock, ConcurrentReadersAndWritersSeeWholeValues) {
    // With the clock fixed, the date stays 2024-03-05 however often it is recomputed.
    FixedClockScope clock(2024, 3, 5, 9, 7, 2);
    ProcessWideListsScope lists;
    ProcessWideListsScope::AddClock("Sys.Date.YYYYMMDD", VarString, 7, 10);
    ProcessWideListsScope::AddClock("Sys.Time.Second", VarLong, 6, 2);
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Value", "short");
    const std::string longValue(300, 'L');

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&] {
            RUN_CONTEXT own;
            own.SetTextVariable("Then", "");
            while (!stop.load()) {
                char* text = own.ExpandVariables("{Sys.Date.YYYYMMDD}|{Par.Value}");
                if (text != nullptr) {
                    // The date and the bar take 10 + 1 characters. What follows may be any of the
                    // three texts the writers store, the copied date included.
                    const char* value = text + 11;
                    if (strncmp(text, "2024-03-05|", 11) != 0 ||
                        (strcmp(value, "short") != 0 && strcmp(value, longValue.c_str()) != 0 &&
                         strcmp(value, "2024-03-05") != 0)) {
                        ++torn;
                    }
                    ReleaseString(text);
                }
                own.EvaluateVarCompare("Par.Value\tCONT\tL\nSys.Time.Second\tEQ\t2");
                own.CopyVariableByName("Then", "Sys.Time.Second");
            }
        });
    }
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            RUN_CONTEXT own;
            for (int i = 0; i < 3000; ++i) {
                // Steps 2, 5, 8 and so on copy the date; the others choose by the parity of i + w,
                // so at the same step the two writers store opposite texts.
                if (i % 3 == 2) {
                    own.CopyVariableByName("Par.Value", "Sys.Date.YYYYMMDD");
                } else {
                    own.SetTextVariable("Par.Value", (i + w) % 2 != 0 ? longValue.c_str() : "short");
                }
            }
        });
    }
    // Threads 4 and 5 are the writers; joining them before stop is set keeps the readers looping
    // while anything is still written.
    threads[4].join();
    threads[5].join();
    stop = true;
    for (int r = 0; r < 4; ++r) threads[r].join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
