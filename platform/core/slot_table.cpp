#include "platform/core/slot_table.h"

namespace phx::detail {

namespace {
std::uint32_t g_lastGeneration = 0;  // shared by every table: see SlotTable
}  // namespace

std::uint32_t NextSlotGeneration() {
    if (++g_lastGeneration == 0) ++g_lastGeneration;  // 0 never names a live slot
    return g_lastGeneration;
}

}  // namespace phx::detail
