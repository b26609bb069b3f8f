// SlotTable: ids go stale when their slot is released, slots are reused, generations never repeat.

#include "platform/core/slot_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace phx;

namespace {

TEST(SlotTable, AReleasedSlotIsReusedUnderANewGenerationAndOldIdsStayStale) {
    SlotTable<std::string> t;
    const SlotId a = t.Acquire();
    const SlotId b = t.Acquire();
    t[a.index] = "a";
    t[b.index] = "b";
    EXPECT_NE(a.index, b.index);
    EXPECT_TRUE(t.Live(a));
    EXPECT_FALSE(t.Live(SlotId{}));  // the null id
    t.Release(a.index);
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
    SlotTable<int> one, two;
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 50; ++i) {
        const SlotId x = one.Acquire();
        const SlotId y = two.Acquire();
        EXPECT_TRUE(seen.insert(x.generation).second);
        EXPECT_TRUE(seen.insert(y.generation).second);
        EXPECT_FALSE(two.Live(x.index == y.index ? x : SlotId{y.index, x.generation}));
        if (i % 3 == 0) one.Release(x.index);
    }
}

}  // namespace
