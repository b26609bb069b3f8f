#pragma once
// A value that grows linearly with a level: baseValue + incrementValue × level, rounded to the
// nearest whole number with halves to even, in single precision.

#include <cstdint>
#include <vector>

struct IncrementableVariable {
    float baseValue = 0.0f;
    float incrementValue = 0.0f;
    // Authoring aid: the values of levels 0 to 4. The game never reads it.
    std::vector<float> previewValues;

    float Calculate(std::int32_t level) const;
    void UpdatePreview();
};
