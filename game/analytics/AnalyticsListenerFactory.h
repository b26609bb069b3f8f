#pragma once
// Makes the game's listener chain: a compact holding one QUOVAnalyticsListener.

#include "game/analytics/IAnalyticsListener.h"

#include <memory>

class AnalyticsListenerFactory {
public:
    static std::shared_ptr<IAnalyticsListener> Create();
};
