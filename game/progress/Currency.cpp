/*
 * Reads and writes go straight to the player record, with no copy of the balance kept here, and
 * each change is followed by an event carrying the balance read back from it.
 */
#include "game/progress/Currency.h"

#include "game/progress/UserPreferences.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
// The conversion is modulo 2^32, so 0xFFFFFFFF becomes -1.
std::int32_t Wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
}  // namespace

std::int32_t Currency::Money() {
    UserPreferences* prefs = UserPreferences::instance();
    return prefs ? prefs->playerData.Coins : 0;
}

void Currency::SetMoney(std::int32_t value) {
    UserPreferences* prefs = UserPreferences::instance();
    if (!prefs) {
        phx::log::Error("Currency: the player record is gone; the balance change is lost");
        return;
    }
    prefs->playerData.Coins = value;
}

bool Currency::Buy(std::int32_t price) {
    const std::int32_t money = Money();
    // A negative price is refused because subtracting it would raise the balance. A price of 0
    // succeeds on any balance of 0 or more and still raises the event.
    if (price < 0 || money < price) return false;
    SetMoney(Wrap(static_cast<std::uint32_t>(money) - static_cast<std::uint32_t>(price)));
    OnMoneyChanged.Raise(Money());
    return true;
}

void Currency::Add(std::int32_t price) {
    // |INT32_MIN| is INT32_MIN in two's complement; computed unsigned to stay defined.
    const std::uint32_t magnitude =
        price < 0 ? 0u - static_cast<std::uint32_t>(price) : static_cast<std::uint32_t>(price);
    // Saturates at the largest balance rather than wrapping to a debt.
    const std::int64_t sum = static_cast<std::int64_t>(Money()) + magnitude;
    // A balance of 2147483640 plus 100 is stored as 2147483647; the 64-bit sum must be clamped
    // before it is narrowed.
    SetMoney(static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max())));
    OnMoneyChanged.Raise(Money());
}

void Currency::Refresh() { OnMoneyChanged.Raise(Money()); }
