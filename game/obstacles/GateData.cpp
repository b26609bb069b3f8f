#include "game/obstacles/GateData.h"

// Every operation is done on 64-bit values, whose range holds any product or sum of two 32-bit
// values, and the result is saturated back into 32 bits.

#include "platform/content/registry.h"

#include <algorithm>
#include <limits>

PHX_REGISTER_ENUM(GateType,
                  {{"Multiplication", GateType::Multiplication},
                   {"Addition", GateType::Addition},
                   {"Subtraction", GateType::Subtraction},
                   {"Division", GateType::Division}});
PHX_REGISTER_ENUM(Side, {{"Left", Side::Left}, {"Right", Side::Right}});
PHX_REGISTER_RECORD(GateData, [](auto& t) {
    t.Field("type", &GateData::type);
    t.Field("amount", &GateData::amount, {0, 1000});
});

namespace {

std::int32_t Saturate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

std::int32_t GateData::Caluclate(std::int32_t current) const {
    const std::int64_t c = current, a = amount;
    switch (type) {
    case GateType::Multiplication:
        return Saturate(a > 1 ? c * a : c);
    case GateType::Addition:
        return Saturate(c + a);
    case GateType::Subtraction:
        return Saturate(std::max<std::int64_t>(c - a, 1));
    case GateType::Division:
        // Integer division truncates toward zero, as the gates always did.
        return a < 1 ? current : Saturate(std::max<std::int64_t>(c / a, 1));
    }
    return current;
}

std::int32_t GateData::ClampHeadCount(std::int64_t count, std::int32_t cap) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, std::max<std::int32_t>(cap, 1)));
}
