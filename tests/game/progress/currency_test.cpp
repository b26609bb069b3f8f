// The coin façade over the saved record: purchases, additions, events, nothing saved by itself.

#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "support/save_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each announced balance lands in events in the order it was sent, so a test can check both how
// often the façade announced a change and which value it passed. The record behind the balance
// comes from the save fixture.
class CurrencyTest : public phx::test::SaveFixture {
protected:
    // The event belongs to Currency and not to the fixture, so TearDown must take the listener off
    // again by the same address before the test object goes away.
    void SetUp() override { Currency::OnMoneyChanged.SubscribeCallable(&listener); }
    void TearDown() override { Currency::OnMoneyChanged.UnsubscribeCallable(&listener); }

    std::vector<std::int32_t> events;
    // The lambda writes through this, so it may be called only while the fixture lives.
    std::function<void(std::int32_t)> listener = [this](std::int32_t money) { events.push_back(money); };
};

}  // namespace

// With 50 coins a price of 51 is refused and nothing is announced. A price equal to the balance
// passes, and the single event carries the balance after the subtraction, 0.
TEST_F(CurrencyTest, BuyComparesBeforeItSubtracts) {
    EXPECT_EQ(Currency::Money(), 50);  // a new player
    EXPECT_FALSE(Currency::Buy(51));
    EXPECT_EQ(Currency::Money(), 50);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Currency::HaveMoney(50));
    EXPECT_FALSE(Currency::HaveMoney(51));
    EXPECT_TRUE(Currency::Buy(50));
    EXPECT_EQ(Currency::Money(), 0);
    EXPECT_EQ(record().Coins, 0);  // the balance is the record's field
    EXPECT_EQ(events, std::vector<std::int32_t>{0});
}

// 10 + |-30| gives 40. Adding 0 and Refresh leave the balance alone but still announce it, which
// makes three equal events.
TEST_F(CurrencyTest, AddAddsTheAbsoluteValueAndAlwaysAnnounces) {
    record().Coins = 10;
    Currency::Add(-30);
    EXPECT_EQ(Currency::Money(), 40);
    Currency::Add(0);
    Currency::Refresh();
    EXPECT_EQ(events, (std::vector<std::int32_t>{40, 40, 40}));
}

TEST_F(CurrencyTest, TheBalanceSaturatesAndANegativePriceBuysNothing) {
    const struct {
        std::int32_t coins, added, expected;
    } cases[] = {
        {2147483600, 200, INT32_MAX},  // a prize on top of a huge balance, not a debt
        {INT32_MAX, 1, INT32_MAX},
        {0, INT32_MIN, INT32_MAX},  // |INT32_MIN| does not fit: the largest balance
        {-20, 200, 180},  // a balance a damaged save made negative still grows
    };
    for (const auto& c : cases) {
        record().Coins = c.coins;
        Currency::Add(c.added);
        EXPECT_EQ(Currency::Money(), c.expected) << c.coins << " + " << c.added;
    }
    record().Coins = 5;
    EXPECT_FALSE(Currency::Buy(-3));
    EXPECT_FALSE(Currency::Buy(INT32_MIN));
    EXPECT_EQ(Currency::Money(), 5);
}

TEST_F(CurrencyTest, WithoutSubscribersTheBalanceStillChanges) {
    Currency::OnMoneyChanged.UnsubscribeCallable(&listener);
    EXPECT_FALSE(Currency::OnMoneyChanged.HasSubscribers());
    Currency::Add(5);
    EXPECT_TRUE(Currency::Buy(15));
    EXPECT_EQ(Currency::Money(), 40);
    EXPECT_TRUE(events.empty());
    // Puts back what SetUp arranged, so that TearDown removes a subscription that exists.
    Currency::OnMoneyChanged.SubscribeCallable(&listener);
}

TEST_F(CurrencyTest, ChangesWithoutASaveAreLostOnRestart) {
    Currency::Add(100);
    // Writes 50 + 100 = 150. The later -20 and +7 reach only the record in memory, which ends at
    // 137.
    prefs().Save();
    EXPECT_TRUE(Currency::Buy(20));
    Currency::Add(7);
    EXPECT_EQ(Currency::Money(), 137);
    EXPECT_EQ(Saved().Coins, 150);  // nothing saved by the façade
    // A restart loads the file again.
    EXPECT_EQ(engine.CreateObject("restarted").AddComponent<UserPreferences>().playerData.Coins, 150);
}
