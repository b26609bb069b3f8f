/*
 * Queues the callback of every Init in both modes, so immediate completion and the one a test
 * triggers share the same path. Calls from the game raise the counter and are recorded; a
 * completion is recorded but not counted.
 */
#include "platform/kits/social_sdk.h"

#include "platform/kits/kit_record.h"

#include <vector>

namespace phx::SocialSdk {
namespace {

constexpr const char* kKit = "social_sdk";
bool initialized = false;
InitMode mode = InitMode::Immediate;
std::vector<std::function<void()>> pending;
int calls = 0;

void Complete() {
    // Set before the callbacks run, so one that asks IsInitialized gets true.
    initialized = true;
    RecordKitCall(kKit, "Initialized", JsonValue::Object());
    // The queue is emptied before any callback runs, so a callback that calls Init again cannot
    // disturb the loop below.
    std::vector<std::function<void()>> callbacks = std::move(pending);
    pending.clear();
    for (auto& cb : callbacks)
        if (cb) cb();
}

}  // namespace

bool IsInitialized() {
    ++calls;
    JsonValue args = JsonValue::Object();
    args.Set("result", JsonValue::Bool(initialized));
    RecordKitCall(kKit, "IsInitialized", std::move(args));
    return initialized;
}

void Init(std::function<void()> onInitialized) {
    ++calls;
    RecordKitCall(kKit, "Init", JsonValue::Object());
    pending.push_back(std::move(onInitialized));
    if (mode == InitMode::Immediate) Complete();
}

void ActivateApp() {
    ++calls;
    RecordKitCall(kKit, "ActivateApp", JsonValue::Object());
}

void SetInitModeForTests(InitMode m) { mode = m; }
void CompleteInitForTests() { Complete(); }

void ResetForTests() {
    initialized = false;
    mode = InitMode::Immediate;
    pending.clear();
    calls = 0;
}

int CallCountForTests() { return calls; }

}  // namespace phx::SocialSdk
