#pragma once
// The record that our stand-ins for outside kits (publisher kit, social SDK) keep of every call:
// one JSON line per call appended to `analytics.jsonl` in the data folder, and one engine log line.
//
// Line: {"kit":"<kit>","event":"<call>","args":{...},"time":<game seconds>}; time is the live
// engine's game time, 0 when no engine runs. A failure to write the file is logged as an error and
// otherwise ignored: an outside kit's bookkeeping never stops the game.

#include "platform/content/json.h"

#include <string>
#include <string_view>

namespace phx {

inline constexpr std::string_view kKitRecordFile = "analytics.jsonl";

// The file's path in the current data folder.
std::string KitRecordPath();
void RecordKitCall(std::string_view kit, std::string_view event, JsonValue args);

}  // namespace phx
