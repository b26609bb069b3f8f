// A soldier's registration, death and shield, the registry's counting, and its group's members.

#include "game/combat/Character.h"
#include "game/combat/CharacterAnimator.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/flow/GameAction.h"
#include "platform/animation/animation.h"
#include "support/level_fixture.h"

#include <algorithm>
#include <vector>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

class CharacterTest : public LevelFixture {
protected:
    bool Registered(const Character& c) {
        const auto& list = registry->GetCharacters(c.GetTeam());
        return std::find(list.begin(), list.end(), Ref<Character>(c)) != list.end();
    }
};

}  // namespace

TEST_F(CharacterTest, CountedCharactersRegisterAtTheirFirstFrameAndEveryCharacterAnnouncesItself) {
    BuildLevel(LevelOptions{.startingAmount = 2});
    Squad(1, 20.0f);
    Squad(1, 25.0f, /*countForVictory=*/false);
    std::vector<bool> registeredWhenAnnounced;
    // Looks the character up while its announcement is being made, which shows that a counted one
    // is registered before it is announced, not merely by the end of the frame.
    auto spawned = [&](Character& c) { registeredWhenAnnounced.push_back(Registered(c)); };
    // The event is given the address of the lambda, so it has to be unsubscribed before the lambda
    // goes out of scope.
    GameAction::OnCharacterSpawned.SubscribeCallable(&spawned);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 0);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 0);
    engine.StepFrames(1);
    GameAction::OnCharacterSpawned.UnsubscribeCallable(&spawned);
    // The two Blue soldiers, the counted Red one and the uncounted Red one, in that order: four
    // announcements but three registrations.
    EXPECT_EQ(registeredWhenAnnounced, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 2);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 1);
    // The lists themselves, not copies: the enemies of Blue are the Red list.
    EXPECT_EQ(&registry->GetEnemies(Team::Blue), &registry->GetCharacters(Team::Red));
    EXPECT_EQ(&registry->GetEnemies(Team::Red), &registry->GetCharacters(Team::Blue));

    // The uncounted one's death is still announced; the Red count does not move.
    int killed = 0;
    auto count = [&](Character&) { ++killed; };
    GameAction::OnCharacterKilled.SubscribeCallable(&count);
    for (Character* c : engine.FindAll<Character>())
        if (!c->CountForVictoryConditions) c->GetHealth()->Kill();
    GameAction::OnCharacterKilled.UnsubscribeCallable(&count);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 1);
}

TEST_F(CharacterTest, OneDestroyedBeforeItsFirstFrameNeverRegistersNorAnnouncesItself) {
    BuildLevel(LevelOptions{.startingAmount = 0});
    engine.StepFrames(1);
    int spawned = 0;
    auto count = [&](Character&) { ++spawned; };
    GameAction::OnCharacterSpawned.SubscribeCallable(&count);
    GameObject& gone = engine.Instantiate(BlueSoldier());
    engine.Instantiate(BlueSoldier());
    // Made and removed between two frames, so its first frame never comes; the other soldier
    // accounts for the one announcement and the Blue count of 1.
    engine.Destroy(gone);
    engine.StepFrames(1);
    GameAction::OnCharacterSpawned.UnsubscribeCallable(&count);
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 1);
}

TEST_F(CharacterTest, OnesMadeAndKilledInOneFrameNeverRegisterSoTheLastDeathStillLoses) {
    // Two gates in one physics step: +10 then -10 before the new soldiers' first frame.
    BuildLevel(LevelOptions{.startingAmount = 1});
    engine.StepFrames(1);
    int spawned = 0, killed = 0;
    auto countSpawned = [&](Character&) { ++spawned; };
    auto countKilled = [&](Character&) { ++killed; };
    GameAction::OnCharacterSpawned.SubscribeCallable(&countSpawned);
    GameAction::OnCharacterKilled.SubscribeCallable(&countKilled);
    // The argument is the size wanted: from 1 to 11 makes ten soldiers, and back to 1 kills ten,
    // with no frame between. Their deaths are announced, but as none was registered the Blue count
    // stays at 1.
    crowd->ChangeWarriorsAmount(11);
    crowd->ChangeWarriorsAmount(1);
    engine.StepFrames(1);
    EXPECT_EQ(killed, 10);
    EXPECT_EQ(spawned, 0);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 1);
    EXPECT_FALSE(controller->levelConcluded);
    // The real one dies while the ten are still shrinking: that is the loss.
    spawner->SpawnedCharacters()[0]->GetHealth()->Kill();
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 0);
    EXPECT_TRUE(controller->levelConcluded);
    // Long enough for the dying to be destroyed, which must bring neither a late spawn nor a
    // second death: ten and one make 11.
    engine.StepSeconds(0.7);
    GameAction::OnCharacterSpawned.UnsubscribeCallable(&countSpawned);
    GameAction::OnCharacterKilled.UnsubscribeCallable(&countKilled);
    EXPECT_EQ(spawned, 0);
    EXPECT_EQ(killed, 11);
}

TEST_F(CharacterTest, ATwiceRegisteredCharacterNeedsItsDeathAndItsDestructionToLeave) {
    BuildLevel(LevelOptions{.startingAmount = 2});
    engine.StepFrames(1);
    Character& c = *spawner->SpawnedCharacters()[1];
    // A second entry for the same character makes three for two soldiers. Its death takes out one
    // entry, 3 to 2, and its destruction the other, 2 to 1, so only the living soldier is left.
    registry->Register(c);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 3);
    c.GetHealth()->Kill();
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 2);
    EXPECT_FALSE(controller->levelConcluded);
    engine.StepSeconds(0.7);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 1);
}

TEST_F(CharacterTest, ADeathShrinksToATenthAndTheObjectGoesAFewHundredthsLater) {
    BuildLevel(LevelOptions{.startingAmount = 3});
    engine.StepSeconds(0.6);  // grown to full size
    engine.SetHeadlessFrameTime(0.05f);
    Character& byHealth = *spawner->SpawnedCharacters()[1];
    Character& byGate = *spawner->SpawnedCharacters()[2];
    // Taken while both objects live: these references turn false once the object is destroyed, so
    // they can still be asked when the Character references may no longer be used.
    const ObjectRef a = byHealth.gameObject(), b = byGate.gameObject();
    byHealth.GetHealth()->Kill();
    engine.StepFrames(11);  // 0.55 s
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->localScale().x, 0.1f, 1e-3f);
    EXPECT_TRUE(byHealth.IsDead());
    spawner->Kill(1);  // removed by the spawner: shrinking, but its health is not dead
    EXPECT_FALSE(byGate.IsDead());
    // The first has now had 13 frames since its death and is gone; the second has had 2, so it is
    // still there. After 11 more it reaches 13 as well.
    engine.StepFrames(2);  // 0.65 s
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    engine.StepFrames(11);
    EXPECT_FALSE(b);
}

TEST_F(CharacterTest, BlockingShowsTheShieldSetsTheFlagAndTheAnimatorFollowsTheFlag) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    engine.StepFrames(1);
    Character& c = *spawner->SpawnedCharacters()[0];
    Animator* model = c.GetComponent<Animator>();
    const int blocking = Animator::StringToHash("Blocking");
    c.GetHealth()->ApplyShield(true);  // the flag without the shield shown
    // The animator takes up the flag during a frame, so a change shows in the model only after a
    // step, while StartBlocking changes the shield object and the flag at once.
    engine.StepFrames(1);
    EXPECT_TRUE(model->GetBool(blocking));
    c.StartBlocking(false);
    EXPECT_FALSE(c.ShieldObject->activeSelf());
    EXPECT_FALSE(c.GetHealth()->IsShielded());
    engine.StepFrames(1);
    EXPECT_FALSE(model->GetBool(blocking));
    c.StartBlocking(true);
    EXPECT_TRUE(c.ShieldObject->activeSelf());
    EXPECT_TRUE(c.GetHealth()->IsShielded());
}

TEST_F(CharacterTest, TheGroupDropsTheDeadAndARefreshDoesNotBringTheDyingBack) {
    BuildLevel(LevelOptions{.startingAmount = 3});
    CharactersSpawner& squad = Squad(1, 20.0f);
    engine.StepFrames(1);
    CharactersGroup& group = *spawner->group();
    GameObject* handler = spawner->objectsHandler();
    EXPECT_EQ(handler->name(), "Characters Handler");
    EXPECT_EQ(handler->parent(), nullptr);
    EXPECT_EQ(group.AveragedPos->name(), "AveragedPos");
    EXPECT_EQ(group.AveragedPos->parent(), handler);
    ASSERT_EQ(group.CharactersCount(), 3);

    // A copy, because the group's own list shrinks with a death; the indices used below keep their
    // meaning.
    const auto members = group.Characters;
    members[1]->GetHealth()->Kill();  // a death: dropped at once
    EXPECT_EQ(group.CharactersCount(), 2);
    group.RefreshCharacters();  // still under the handler while it shrinks, but no member any more
    EXPECT_EQ(group.CharactersCount(), 2);
    EXPECT_EQ(group.Characters.size(), 2u);
    group.RefreshAveragePos();
    const Vec3 mean = (members[0]->gameObject().position() + members[2]->gameObject().position()) / 2.0f;
    EXPECT_NEAR(glm::length(group.AveragedPos->position() - mean), 0.0f, 1e-4f);

    // A death the group did not hear of (it was off) still leaves the count at once.
    group.SetEnabled(false);
    // Calls the member's death directly while the group is disabled. The count still falls from 2
    // to 1, so it cannot rest only on the group hearing the event.
    members[2]->OnCharacterDead();
    EXPECT_EQ(group.CharactersCount(), 1);
    group.SetEnabled(true);

    engine.StepSeconds(0.7);  // gone now
    EXPECT_EQ(group.CharactersCount(), 1);
    // After the unheard death only the count has been checked; once a fight starts, the list
    // itself must hold just the one survivor.
    group.StartFight(*squad.group());
    EXPECT_EQ(group.Characters.size(), 1u);
}

TEST_F(CharacterTest, AGateFromFiveToTwoLeavesTwoMembersAtOnce) {
    BuildLevel(LevelOptions{.startingAmount = 5});
    engine.StepFrames(1);
    // Going from 5 to 2 kills three, and no frame passes before the checks, so the list and the
    // count must be trimmed inside this call.
    crowd->ChangeWarriorsAmount(2);
    CharactersGroup& group = *spawner->group();
    EXPECT_EQ(group.CharactersCount(), 2);
    EXPECT_EQ(group.Characters.size(), 2u);
    // About half the time a dying soldier stays, so the three are still shrinking and must not be
    // counted again.
    engine.StepSeconds(0.3);  // in the middle of the three deaths
    EXPECT_EQ(group.CharactersCount(), 2);
}
