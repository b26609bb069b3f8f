#pragma once
// Our stand-in for the publisher's integration kit, which cannot be installed here. It keeps the
// kit's calls (start-up and the game-progression events) and records each one (platform/kits/kit_record.h)
// so that the game's reporting can be seen and tested.
//
// Guarantees: every call is recorded, in call order, with its arguments as given; the kit uses no
// network and never fails. A progression event before Start() is recorded too, with a warning,
// since the real kit would drop it.
// Data: one flag (started).

#include "platform/content/json.h"

namespace phx::PublisherKit {

void Start();
bool IsStarted();

// `parameters` is a JSON object: a map from texts to values.
void MissionStarted(int level, const JsonValue& parameters);
void MissionComplete(const JsonValue& parameters);
void MissionFailed(const JsonValue& parameters);

// For tests: back to "not started".
void ResetForTests();

}  // namespace phx::PublisherKit
