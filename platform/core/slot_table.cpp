/*
 * Hands out the generation numbers that slot tables stamp on their slots, and turns a bad release
 * into an abort whose message gives the table, the slot and both generations.
 */
#include "platform/core/slot_table.h"

#include "platform/core/assert.h"

#include <cstdio>

namespace phx::detail {

namespace {
std::uint32_t g_lastGeneration = 0;  // shared by every table: see SlotTable
}  // namespace

std::uint32_t NextSlotGeneration() {
    if (++g_lastGeneration == 0) ++g_lastGeneration;  // 0 never names a live slot
    return g_lastGeneration;
}

void SlotReleaseFailed(const char* table, SlotId id, std::uint32_t now, bool onFreeList) {
    char text[200];
    // snprintf cuts an overlong table name to fit the buffer and still terminates the text.
    std::snprintf(
        text, sizeof text, "slot table \"%s\": release of slot %u generation %u, which is %s (generation now %u)",
        table, id.index, id.generation, onFreeList ? "free already (released twice?)" : "not live under that id", now);
    AssertFailed("Held(id)", text, __FILE__, __LINE__);
}

}  // namespace phx::detail
