/*
 * Builds one JSON object per call, dumps it once and sends the same text to the engine log and
 * then to the file, so the log line is already out if the append fails.
 */
#include "platform/kits/kit_record.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/content/storage.h"

namespace phx {

std::string KitRecordPath() { return Storage::JoinPath(Storage::DataDir(), kKitRecordFile); }

void RecordKitCall(std::string_view kit, std::string_view event, JsonValue args) {
    JsonValue line = JsonValue::Object();
    line.Set("kit", JsonValue::String(std::string(kit)));
    line.Set("event", JsonValue::String(std::string(event)));
    line.Set("args", std::move(args));
    const Engine* engine = Engine::Current();
    line.Set("time", JsonValue::Number(engine ? engine->clock().time : 0.0));
    const std::string text = line.Dump();
    std::string logLine = "[";  // appended piecewise: GCC 12 warns falsely (-Wrestrict) on the + chain
    logLine.append(kit).append("] ").append(text);
    log::Info(logLine);
    // The path is worked out inside the try too, so a std::exception from finding the data folder
    // is logged like a failed write.
    try {
        Storage::AppendToFile(KitRecordPath(), text + "\n");
    } catch (const std::exception& e) {
        log::Error(std::string("cannot record a kit call: ") + e.what());
    }
}

}  // namespace phx
