// Headless runs of the first level, called directly and through the built binary.

#include "app/HeadlessRun.h"
#include "platform/input.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace phx;

namespace {
HeadlessRunOptions Steering() {
    HeadlessRunOptions o;
    o.seed = 7;
    o.maxSeconds = 40;
    o.input = ParseInputScript("0.5 stick -1 0\n6 stick 1 0\n12 stick 0 0\n", "steer.txt");
    return o;
}
}  // namespace

TEST(HeadlessRun, SteersAlongLevel0AndRepeatsToTheLastSoldier) {
    test::TempDataDir dir;
    const HeadlessRunResult a = RunLevelHeadless(Steering());
    const HeadlessRunResult b = RunLevelHeadless(Steering());
    EXPECT_EQ(a.level, 1);
    // No fights yet: the crowd reaches the end of the track and the run gives up at the limit.
    EXPECT_EQ(a.outcome, "timeout");
    EXPECT_EQ(a.soldiers, 4);
    EXPECT_EQ(a.enemiesLeft, 5);
    EXPECT_NEAR(a.progress, 1.0f, 0.01f);
    EXPECT_EQ(a.ToJson(), b.ToJson());
}

TEST(HeadlessRun, TheCommandPrintsOneJsonLineAndRejectsBadInput) {
    test::TempDataDir dir;
    const std::string input = dir.File("steer.txt");
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(input.c_str(), "w"), &std::fclose);
        std::fputs("0.5 stick -1 0\n6 stick 1 0\n", f.get());
    }
    auto run = [&](const std::string& args) {
        std::string out;
        const std::string cmd =
            std::string(PHALANX_BINARY) + " play --headless --data-dir " + dir.path() + " " + args + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
        char buf[512];
        while (std::fgets(buf, sizeof buf, p.get())) out += buf;
        return out;
    };
    const std::string first = run("--json --seed 3 --max-seconds 30 --input " + input);
    const std::string second = run("--json --seed 3 --max-seconds 30 --input " + input);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("{\"level\": 1, \"outcome\": \"timeout\""), std::string::npos) << first;

    const std::string bad = dir.File("bad.txt");
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(bad.c_str(), "w"), &std::fclose);
        std::fputs("1 tap\n2 jump\n", f.get());
    }
    const std::string err = run("--input " + bad);
    EXPECT_NE(err.find("bad.txt:2: expected 'tap'"), std::string::npos) << err;
}
