#include "game/progress/IncrementableVariable.h"

#include <cmath>

float IncrementableVariable::Calculate(std::int32_t level) const {
    const float v = baseValue + incrementValue * static_cast<float>(level);
    return std::nearbyint(v);  // the default rounding mode: to nearest, halves to even
}

void IncrementableVariable::UpdatePreview() {
    previewValues.clear();
    for (std::int32_t level = 0; level < 5; ++level) previewValues.push_back(Calculate(level));
}
