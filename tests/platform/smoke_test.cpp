/*
 * Creates one object in a new engine and reads its name back.
 */
#include "platform/engine.h"

#include <gtest/gtest.h>

TEST(EngineSmoke, CreatesObject) {
    phx::Engine e;
    auto& o = e.CreateObject("a");
    EXPECT_EQ(o.name(), "a");
}
