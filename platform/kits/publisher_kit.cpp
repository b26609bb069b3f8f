/*
 * Passes each progression event through one helper, which looks at the start flag, warns if it is
 * unset and hands the event to the shared recorder. Start sets the flag before it records;
 * ResetForTests clears it and records nothing.
 */
#include "platform/kits/publisher_kit.h"

#include "platform/kits/kit_record.h"
#include "platform/core/log.h"

namespace phx::PublisherKit {
namespace {

constexpr const char* kKit = "publisher_kit";
bool started = false;

void Progression(const char* event, JsonValue args) {
    if (!started) log::Warning(std::string("[") + kKit + "] " + event + " before Start");
    RecordKitCall(kKit, event, std::move(args));
}

// Nests the caller's object under one key: {"a":1} becomes {"parameters":{"a":1}}. MissionStarted
// puts its level beside that key, so a parameter also called "level" cannot clash with it.
JsonValue ParametersOnly(const JsonValue& parameters) {
    JsonValue args = JsonValue::Object();
    args.Set("parameters", parameters);
    return args;
}

}  // namespace

void Start() {
    started = true;
    RecordKitCall(kKit, "Start", JsonValue::Object());
}

bool IsStarted() { return started; }

void MissionStarted(int level, const JsonValue& parameters) {
    JsonValue args = JsonValue::Object();
    args.Set("level", JsonValue::Integer(level));
    args.Set("parameters", parameters);
    Progression("MissionStarted", std::move(args));
}

void MissionComplete(const JsonValue& parameters) { Progression("MissionComplete", ParametersOnly(parameters)); }

void MissionFailed(const JsonValue& parameters) { Progression("MissionFailed", ParametersOnly(parameters)); }

void ResetForTests() { started = false; }

}  // namespace phx::PublisherKit
