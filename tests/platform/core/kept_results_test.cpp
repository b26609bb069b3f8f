/*
 * Checks a small store of results that is searched with a predicate on the input and drops its
 * oldest entry when full, and a comparison of float vectors by their bytes.
 */
#include "platform/core/kept_results.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

TEST(KeptResults, KeepsTheNewestUpToItsCapacityAndForgetsOnClear) {
    KeptResults<int, int> kept(2);
    const auto find = [&](int input) {
        // A miss gives a null pointer; -1 can stand for it because every result kept here is
        // positive.
        const int* r = kept.Find([&](int k) { return k == input; });
        return r ? *r : -1;
    };
    kept.Keep(1, 10);
    kept.Keep(2, 20);
    kept.Keep(3, 30);  // the oldest, 1, makes room
    EXPECT_EQ(find(1), -1);
    EXPECT_EQ(find(2), 20);
    EXPECT_EQ(find(3), 30);
    kept.Clear();
    EXPECT_EQ(find(3), -1);
}

TEST(KeptResults, SameBitsComparesEveryByte) {
    const std::vector<float> a{1.0f, 0.0f};
    EXPECT_TRUE(SameBits(a, std::vector<float>{1.0f, 0.0f}));
    EXPECT_FALSE(SameBits(a, std::vector<float>{1.0f, -0.0f}));  // equal as numbers, not as bits
    EXPECT_FALSE(SameBits(a, std::vector<float>{1.0f}));
    EXPECT_TRUE(SameBits(std::vector<float>{}, std::vector<float>{}));
}

}  // namespace
