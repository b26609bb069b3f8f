#pragma once
// Pool descriptions authored with a level: which templates to keep how many copies of, under which
// index. They carry data only; nothing here creates or recycles objects.

#include "platform/core/engine.h"

#include <cstdint>
#include <string>
#include <vector>

struct PoolData {
    std::string index;
    std::int32_t amount = 0;
    phx::Template templateToPool;  // its root carries a PoolObject
};

class PoolingManager : public phx::Component {
public:
    std::vector<PoolData> pools;
};
