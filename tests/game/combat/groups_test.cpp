// Groups: equipment for every member, and the threat scanner's reports.

#include "game/combat/Character.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/combat/SwitchableDamageSource.h"
#include "game/combat/ThreatScanner.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/flow/GameLayers.h"
#include "support/level_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

// What a member carries, taken as one value, so a failing step shows every part at once. The
// floats are compared exactly, which suits the whole numbers used here.
struct Kit {
    bool shield;
    int weapon;
    float range, health, maxHealth;
    bool operator==(const Kit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Kit& k) {
    return os << "{shield " << k.shield << ", weapon " << k.weapon << ", range " << k.range << ", health " << k.health
              << "/" << k.maxHealth << "}";
}

class GroupsTest : public LevelFixture {
protected:
    Kit KitOf(Character& c) {
        const auto* rack = c._damageSourceController.get();
        const auto* w = c.GetComponent<WarriorBehaviour>();
        // The shield counts as up if the flag is set and the object is shown; if the two disagree
        // it reads as down. A character without a rack gives weapon 0, and one without
        // WarriorBehaviour gives range 0.
        return {c.GetHealth()->IsShielded() && c.ShieldObject->activeSelf(), rack ? rack->WeaponIndex() : 0,
                w ? w->attackRange : 0.0f, c.GetHealth()->CurrentHealth(), c.GetHealth()->maxHealth};
    }
};

}  // namespace

TEST_F(GroupsTest, EquipmentSetsShieldWeaponRangeAndHealthForEveryMember) {
    BuildLevel(LevelOptions{.startingAmount = 2});
    engine.StepFrames(1);
    CharactersGroup& group = *spawner->group();
    // A third member without a weapon rack: it only raises and lowers its shield.
    Character* bare = nullptr;
    engine.Build([&] {
        // Placed under the spawner's handler because the refresh below gathers the members from
        // there. The spawner did not make it, so without that refresh the group would stay at two.
        GameObject& o = engine.CreateObject("Bare", spawner->objectsHandler());
        o.AddComponent<Health>();
        bare = &o.AddComponent<Character>();
        GameObject& shield = engine.CreateObject("Shield", &o);
        shield.SetActive(false);
        bare->ShieldObject = shield;
    });
    group.RefreshCharacters();
    ASSERT_EQ(group.CharactersCount(), 3);
    Character& soldier = *group.Characters[0];
    // Starts this soldier at 70 of 100, so the first step also shows that equipping refills the
    // health: it must read 150 of 150, not a raised maximum over an old value.
    soldier.GetHealth()->Damage(30.0f);

    struct Step {
        const char* what;
        void (*apply)(CharactersGroup&);
        Kit soldier;
        Kit bare;
    };
    // The steps build on each other, so their order is part of the test: each row expects what all
    // the rows before it left behind. The soldier goes from hammers (weapon 2, 150) to fists (4,
    // 100), then spears (3, range 20, 50) with the shield still up from before. The last row shows
    // fists with 150, left over from the hammers. The bare member keeps 100 and weapon 0
    // throughout, and only its shield moves.
    const Step steps[] = {
        {"hammers", [](CharactersGroup& g) { g.EquipHammers(); }, {false, 2, 3, 150, 150}, {false, 0, 0, 100, 100}},
        {"shields on",
         [](CharactersGroup& g) { g.EquipShields(true); },
         {true, 4, 3, 100, 100},
         {true, 0, 0, 100, 100}},
        // Spears keep the shield up and halve the health.
        {"spears", [](CharactersGroup& g) { g.EquipSpears(); }, {true, 3, 20, 50, 50}, {true, 0, 0, 100, 100}},
        // Shields off still means fists and a full 100.
        {"shields off",
         [](CharactersGroup& g) { g.EquipShields(false); },
         {false, 4, 3, 100, 100},
         {false, 0, 0, 100, 100}},
        {"hammers again",
         [](CharactersGroup& g) { g.EquipHammers(); },
         {false, 2, 3, 150, 150},
         {false, 0, 0, 100, 100}},
        // Clearing lowers the shield and goes back to fists; health stays.
        {"clear", [](CharactersGroup& g) { g.ClearEquipement(); }, {false, 4, 3, 150, 150}, {false, 0, 0, 100, 100}},
    };
    for (const Step& s : steps) {
        s.apply(group);
        EXPECT_EQ(KitOf(soldier), s.soldier) << s.what;
        // The second soldier was never damaged, yet has to match the first, so the result does not
        // depend on the health held before.
        EXPECT_EQ(KitOf(*group.Characters[1]), s.soldier) << s.what;
        EXPECT_EQ(KitOf(*bare), s.bare) << s.what;
    }
    // A dying member is left alone.
    Character& second = *group.Characters[1];
    second.GetHealth()->Kill();
    group.EquipHammers();
    // Still the fists from the clearing step, while the living soldier moves from 4 to 2.
    EXPECT_EQ(KitOf(second).weapon, 4);
    EXPECT_EQ(KitOf(soldier).weapon, 2);
}

namespace {

// A scanner on a kinematic body, as on the crowd's anchor, with what it reports.
class ScannerTest : public LevelFixture {
protected:
    void SetUp() override {
        BuildLevel(LevelOptions{.crowd = false});
        engine.SetHeadlessFrameTime(0.02f);
        engine.Build([&] {
            scannerObject = &engine.CreateObject("Scanner");
            scannerObject->SetLayer(GameLayers::Scanner);
            scannerObject->AddComponent<RigidBody>().isKinematic = true;
            auto& volume = scannerObject->AddComponent<SphereCollider>();
            volume.isTrigger = true;
            volume.radius = 3.0f;
            scanner = &scannerObject->AddComponent<ThreatScanner>();
            scanner->TwoSidedFightLayer = GameLayers::Mask(GameLayers::Enemy);
            // Enemy in both masks counts as two-sided only.
            scanner->OneSidedFightLayer = GameLayers::Mask(GameLayers::Enemy) | GameLayers::Mask(GameLayers::Raider);
            scanner->OnThreatFound_TwoSided.AddListener(
                [this](CharactersGroup& g) { reports.push_back("two " + Name(g)); });
            scanner->OnThreatFound_OneSided.AddListener(
                [this](CharactersGroup& g) { reports.push_back("one " + Name(g)); });
            scanner->OnThreatDefeated.AddListener([this] { reports.push_back("defeated"); });
        });
    }

    // A group's name is its index in the order of the Far calls; a group that did not come from
    // Far shows as "?".
    std::string Name(CharactersGroup& g) {
        for (std::size_t i = 0; i < squads.size(); ++i)
            if (squads[i]->group() == &g) return std::to_string(i);
        return "?";
    }

    // A squad of n far away; `layer` for all its soldiers.
    CharactersSpawner& Far(int n, float z, int layer = GameLayers::Enemy) {
        CharactersSpawner& s = Squad(n, z);
        squads.push_back(&s);
        engine.StepFrames(2);
        for (const auto& c : s.group()->Characters) c->gameObject().SetLayer(layer);
        return s;
    }

    // Every soldier of the squad onto a spot inside the scanner (agents off, so they stay).
    void Bring(CharactersSpawner& s, float x = 0.0f) {
        // Soldiers line up 0.7 apart: three of them stand at z -1.0, -0.3 and 0.4. With x between
        // -1 and 1 each is at most about 1.4 from the centre, well within the radius of 3.
        float z = -1.0f;
        for (const auto& c : s.group()->Characters) {
            c->Body()->NavigationAgent()->SetEnabled(false);
            c->gameObject().SetPosition(Vec3(x, 0.0f, z));
            z += 0.7f;
        }
    }

    GameObject* scannerObject = nullptr;
    ThreatScanner* scanner = nullptr;
    std::vector<CharactersSpawner*> squads;
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(ScannerTest, ATwoSidedGroupIsReportedOnceAndItsDefeatAtTheFirstFrameAfterTheLastDeath) {
    CharactersSpawner& squad = Far(3, 30.0f);
    Bring(squad);
    engine.StepFrames(3);
    // Three colliders went in, but the first made the group the current threat, so the other two
    // add no report.
    EXPECT_EQ(reports, (std::vector<std::string>{"two 0"}));
    EXPECT_EQ(scanner->_currentThreat.get(), squad.group());
    // Copied, since each death removes a member from the group's list while the loop runs.
    const auto members = squad.group()->Characters;
    for (const auto& m : members) m->GetHealth()->Kill();
    EXPECT_EQ(reports.size(), 1u);  // not before the scanner's frame
    engine.StepFrames(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"two 0", "defeated"}));
    EXPECT_FALSE(scanner->_currentThreat);
    // Still shrinking, still inside: not found again.
    engine.StepFrames(5);
    // The dying soldiers' colliders must not reopen the fight: two reports before, two after.
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ScannerTest, AOneSidedGroupIsReportedForEveryColliderThatEnters) {
    CharactersSpawner& squad = Far(3, 30.0f, GameLayers::Raider);
    Bring(squad);
    engine.StepFrames(2);
    EXPECT_EQ(reports, (std::vector<std::string>{"one 0", "one 0", "one 0"}));
    EXPECT_FALSE(scanner->_currentThreat);
}

TEST_F(ScannerTest, WhileEngagedASecondGroupIsIgnoredAndEngagedOnceTheFirstIsDefeated) {
    CharactersSpawner& first = Far(2, 30.0f);
    CharactersSpawner& second = Far(2, 40.0f);
    // The squads stand at x -1 and 1, so both fit in the scanner without sharing spots.
    Bring(first, -1.0f);
    engine.StepFrames(2);
    Bring(second, 1.0f);
    engine.StepFrames(2);
    // The second squad is inside by now, but its entry is passed over while the first is the
    // current threat.
    EXPECT_EQ(reports, (std::vector<std::string>{"two 0"}));
    // Iterates over a copy, as every Kill shortens the original list.
    for (const auto& m : std::vector(first.group()->Characters)) m->GetHealth()->Kill();
    // One frame is enough for both steps: the defeat is reported first, then the next group is
    // taken up. A listener therefore gets the new threat right after the defeat, without an idle
    // frame between.
    engine.StepFrames(1);
    // The second squad never entered anew, yet it stands inside and counts: it is the next fight.
    EXPECT_EQ(reports, (std::vector<std::string>{"two 0", "defeated", "two 1"}));
    EXPECT_EQ(scanner->_currentThreat.get(), second.group());
}

// Listing a dying member again on a refresh, and counting every entry, destroyed or not, would keep
// this fight open for ever: the killed event has already dropped the member, so nothing would drop
// it again, and the group's count would never reach 0. The group lists and counts standing members.
TEST_F(ScannerTest, ARefreshWhileTheLastMembersAreDyingStillEndsTheFight) {
    CharactersSpawner& squad = Far(2, 30.0f);
    Bring(squad);
    engine.StepFrames(3);
    ASSERT_EQ(reports, (std::vector<std::string>{"two 0"}));
    for (const auto& m : std::vector(squad.group()->Characters)) m->GetHealth()->Kill();
    squad.group()->RefreshCharacters();  // as the spawner does after every spawn and removal
    EXPECT_EQ(squad.group()->CharactersCount(), 0);
    EXPECT_TRUE(squad.group()->Characters.empty());
    engine.StepSeconds(1.0);  // the dying are destroyed
    EXPECT_EQ(reports, (std::vector<std::string>{"two 0", "defeated"}));
}
