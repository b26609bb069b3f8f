/*
 * Evaluates a linear value rule in single precision and fills the authoring preview through the
 * same function, so the preview shows what play would compute.
 */
#include "game/progress/IncrementableVariable.h"

#include "platform/content/registry.h"

#include <cmath>

PHX_REGISTER_RECORD(IncrementableVariable, [](auto& t) {
    t.Field("baseValue", &IncrementableVariable::baseValue, {-1000000, 1000000});
    t.Field("incrementValue", &IncrementableVariable::incrementValue, {-1000000, 1000000});
});

float IncrementableVariable::Calculate(std::int32_t level) const {
    const float v = baseValue + incrementValue * static_cast<float>(level);
    // Halves go to the even neighbour: base 1 and increment 0.5 give 2.5 at level 3, hence 2, but
    // 3.5 at level 5, hence 4.
    return std::nearbyint(v);  // the default rounding mode: to nearest, halves to even
}

void IncrementableVariable::UpdatePreview() {
    previewValues.clear();
    for (std::int32_t level = 0; level < 5; ++level) previewValues.push_back(Calculate(level));
}
