// SlotTable: ids go stale when their slot is released, slots are reused, generations never repeat,
// and a release of a slot that is not held aborts (debug and asan builds) naming the table.

#include "platform/core/slot_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace phx;

namespace {

TEST(SlotTable, AReleasedSlotIsReusedUnderANewGenerationAndOldIdsStayStale) {
    SlotTable<std::string> t{"names"};
    const SlotId a = t.Acquire();
    const SlotId b = t.Acquire();
    t[a.index] = "a";
    t[b.index] = "b";
    EXPECT_NE(a.index, b.index);
    EXPECT_TRUE(t.Live(a));
    EXPECT_FALSE(t.Live(SlotId{}));  // the null id
    t.Release(a);
    EXPECT_FALSE(t.Live(a));
    EXPECT_TRUE(t.Live(b));
    const SlotId c = t.Acquire();
    EXPECT_EQ(c.index, a.index);  // the free slot first
    EXPECT_NE(c.generation, a.generation);
    EXPECT_FALSE(t.Live(a));
    EXPECT_TRUE(t.Live(c));
    EXPECT_EQ(t[c.index], "a");  // the value is as the last user left it: the caller's to reset
    t.Retire(b.index);
    EXPECT_FALSE(t.Live(b));
    EXPECT_FALSE(t.Live(SlotId{b.index, 0}));
    EXPECT_FALSE(t.Live(SlotId{99, c.generation}));  // past the end
}

TEST(SlotTable, GenerationsAreUniqueAcrossTables) {
    SlotTable<int> one{"one"}, two{"two"};
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 50; ++i) {
        const SlotId x = one.Acquire();
        const SlotId y = two.Acquire();
        EXPECT_TRUE(seen.insert(x.generation).second);
        EXPECT_TRUE(seen.insert(y.generation).second);
        EXPECT_FALSE(two.Live(x.index == y.index ? x : SlotId{y.index, x.generation}));
        if (i % 3 == 0) one.Release(x);
    }
}

TEST(SlotTable, ARetiredSlotIsReleasedByItsHolderLater) {
    SlotTable<int> t{"retired"};
    const SlotId a = t.Acquire();
    t.Retire(a.index);  // stale at once, still held
    t.Release(a);
    EXPECT_TRUE(t.FreeListSound());
    EXPECT_EQ(t.Acquire().index, a.index);
}

#ifndef NDEBUG
// Each case would otherwise put a slot on the free list twice (or free a slot someone holds), so two
// later Acquires would hand out the same slot.
TEST(SlotTableDeathTest, AReleaseOfASlotThatIsNotHeldAbortsNamingTheTable) {
    struct Case {
        const char* what;
        const char* expected;
        void (*misuse)(SlotTable<int>& t);
    };
    const Case cases[] = {
        {"twice", R"(slot table "soldiers": release of slot 0 .*free already)",
         [](SlotTable<int>& t) {
             const SlotId a = t.Acquire();
             t.Release(a);
             t.Release(a);
         }},
        {"a stale id of a reused slot", R"(slot table "soldiers": release of slot 0 .*not live under that id)",
         [](SlotTable<int>& t) {
             const SlotId a = t.Acquire();
             t.Release(a);
             t.Acquire();
             t.Release(a);
         }},
        {"past the end", R"(slot table "soldiers": release of slot 7 )",
         [](SlotTable<int>& t) {
             t.Release(SlotId{7, 1});
         }},
        {"the null id", R"(slot table "soldiers": release of slot 0 generation 0)",
         [](SlotTable<int>& t) {
             t.Acquire();
             t.Release(SlotId{});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                SlotTable<int> t{"soldiers"};
                c.misuse(t);
            },
            c.expected);
    }
}
#endif

}  // namespace
