#pragma once
// The coin balance's static façade. The balance is PlayerData::Coins of the UserPreferences record;
// every change made here is announced by OnMoneyChanged (with the new balance). Nothing here saves:
// callers save when a change must last. Arithmetic wraps like 32-bit two's complement.

#include "platform/core/event.h"

#include <cstdint>

class Currency {
public:
    static inline phx::Event<std::int32_t> OnMoneyChanged{"Currency::OnMoneyChanged"};

    // The balance; 0 when the record's owner is gone (after quit).
    static std::int32_t Money();
    static bool HaveMoney(std::int32_t price) { return Money() >= price; }
    // Compares before subtracting: false, changing nothing, when the balance is below the price.
    static bool Buy(std::int32_t price);
    // Adds the absolute value of `price` (a negative argument adds too).
    static void Add(std::int32_t price);
    // Announces the balance again without changing it.
    static void Refresh();

private:
    static void SetMoney(std::int32_t value);
};
