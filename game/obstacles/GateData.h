#pragma once
// The operation of one arithmetic gate: a type and an operand, and the head-count it gives.
//
// A caller may rely on:
// - Caluclate never overflows: it works in 64 bits and saturates at the ends of the 32-bit range, so a
//   ×1000 gate on a huge crowd gives INT32_MAX, not a wrapped negative count.
// - The arithmetic rules are those the gates have always had: a multiplication by 1 or less and a
//   division by less than 1 leave the count unchanged; a subtraction or division never goes below 1;
//   an addition is not bounded below (a crowd controller keeps one soldier anyway). A type outside
//   1..4 leaves the count unchanged.
// - ClampHeadCount brings any count into [1, cap]: what a gate hands the crowd.
// Must assume: the count passed in is the crowd's current head-count; nothing here knows the crowd.
// `Caluclate` keeps the spelling the game has always used: content files and wired calls name it so.

#include <cstdint>

enum class GateType : std::int32_t { Multiplication = 1, Addition = 2, Subtraction = 3, Division = 4 };

enum class Side : std::int32_t { Left = 0, Right = 1 };

struct GateData {
    GateType type = GateType::Addition;
    std::int32_t amount = 0;

    std::int32_t Caluclate(std::int32_t current) const;

    // Whether the operation grows the crowd (its panel shows the increase material).
    static bool Increases(GateType type) { return type == GateType::Multiplication || type == GateType::Addition; }
    // Into [1, cap]; a cap below 1 counts as 1.
    static std::int32_t ClampHeadCount(std::int64_t count, std::int32_t cap);
};
