// The camera-rig stand-in: priorities kept and recorded, and which camera is live.

#include "platform/render/camera_rig.h"
#include "platform/core/engine.h"
#include "platform/content/json.h"
#include "platform/kits/kit_record.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace phx;

// Drives two cameras through priority and enable changes, checking the live one after each step,
// then reads the kit record back to confirm which calls left a line.
TEST(CameraRig, EveryPriorityIsRecordedAndTheHighestEnabledCameraIsLive) {
    test::TempDataDir dir;
    Engine engine;
    VirtualCamera& a = engine.CreateObject("Run Cam").AddComponent<VirtualCamera>();
    VirtualCamera& b = engine.CreateObject("Fight Cam").AddComponent<VirtualCamera>();
    EXPECT_EQ(VirtualCamera::Live(engine), &a);  // equal priorities: the first
    b.SetPriority(50);
    EXPECT_EQ(VirtualCamera::Live(engine), &b);
    b.SetPriority(50);  // the same value is recorded again
    b.SetEnabled(false);
    // b still holds priority 50 here, so a going live shows that a disabled camera is passed over
    // whatever its priority.
    EXPECT_EQ(VirtualCamera::Live(engine), &a);
    a.SetEnabled(false);
    EXPECT_EQ(VirtualCamera::Live(engine), nullptr);

    std::vector<std::string> lines;
    std::istringstream in(Storage::ReadFile(KitRecordPath()));
    for (std::string line; std::getline(in, line);) {
        const JsonValue v = JsonValue::Parse(line);
        // The record is read as one JSON object per line, and lines from other kits are dropped so
        // they cannot upset the exact comparison below.
        if (v.Find("kit")->AsString() != "camera_rig") continue;
        const JsonValue* args = v.Find("args");
        lines.push_back(v.Find("event")->AsString() + " " + args->Find("camera")->AsString() + " " +
                        std::to_string(args->Find("priority")->AsInteger()));
    }
    // Two identical entries prove the repeated 50 is not collapsed; the exact match also means
    // creating, enabling or querying cameras must add no camera_rig line.
    EXPECT_EQ(lines, (std::vector<std::string>{"SetPriority Fight Cam 50", "SetPriority Fight Cam 50"}));
}
