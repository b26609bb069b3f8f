#pragma once
// Float variables as data assets, shared by whoever holds them. Set changes the value in memory only:
// data assets are never written back, so the authored value returns at the next start.

#include <memory>
#include <vector>

class FloatVariable {
public:
    float _value = 0.0f;

    float Value() const { return _value; }
    void Set(float value) { _value = value; }
};

struct FloatVariablesList {
    std::vector<std::shared_ptr<FloatVariable>> variables;
};
