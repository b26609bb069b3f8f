// Test entry point: the engine log stays off the console (tests read it through LogCapture).
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("PHALANX_TEST_LOG")) phx::log::SetConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
