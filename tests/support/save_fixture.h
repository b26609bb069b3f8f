#pragma once
// A test with its own empty data folder, a live engine and a fresh UserPreferences singleton
// (reached through UserPreferences::instance(), as the game reaches it).

#include "game/progress/UserPreferences.h"
#include "platform/core/engine.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace phx::test {

class SaveFixture : public ::testing::Test {
protected:
    SaveFixture() { Singleton<UserPreferences>::ResetForNextEngine(); }
    ~SaveFixture() override = default;

    UserPreferences& prefs() { return *UserPreferences::instance(); }
    PlayerData& record() { return prefs().playerData; }
    // The record as the save file holds it now.
    PlayerData Saved() const { return UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")); }

    TempDataDir dir;
    Engine engine;
};

}  // namespace phx::test
