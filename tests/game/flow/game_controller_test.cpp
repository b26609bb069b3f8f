// The level's lifecycle: start, tutorial, the win and loss rule on real deaths, prize and panels.

#include "game/combat/Character.h"
#include "game/combat/Health.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameActionListener.h"
#include "game/flow/InvokeStartEvent.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/progress/Currency.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/content/json.h"
#include "platform/kits/kit_record.h"
#include "platform/content/storage.h"
#include "support/level_fixture.h"

#include <limits>
#include <sstream>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

// The publisher kit's record: "<event> <missionName>" per level report.
std::vector<std::string> KitReports() {
    // The result keeps file order, one entry per report line. With no record file the list is
    // empty, so a test that expects reports fails on its comparison. Lines without "Mission" are
    // skipped before parsing, so other kit events may share the file.
    std::vector<std::string> out;
    if (!Storage::FileExists(KitRecordPath())) return out;
    std::istringstream in(Storage::ReadFile(KitRecordPath()));
    for (std::string line; std::getline(in, line);) {
        if (line.find("Mission") == std::string::npos) continue;
        const JsonValue v = JsonValue::Parse(line);
        std::string text = v.Find("event")->AsString();
        if (line.find("missionName") != std::string::npos) {
            // The name is cut from the raw text, from after the colon up to the next comma or
            // closing brace, so its JSON quotes stay on. A line holding "missionName":"2 Level"}
            // gives MissionStarted "2 Level" with the quotes, which is why the expected strings
            // below escape them. A name containing a comma or a brace would be cut short.
            const auto pos = line.find("missionName");
            const auto colon = line.find(':', pos);
            const auto end = line.find_first_of(",}", colon);
            text += " " + line.substr(colon + 1, end - colon - 1);
        }
        out.push_back(text);
    }
    return out;
}

// Turns raised events into strings in the order they were raised, so a test can compare the whole
// sequence or count one entry. The events hold on to its address, so Subscribe(false) has to run
// before it is destroyed.
struct Recorder {
    std::vector<std::string> events;
    void HideMenu() { events.push_back("HideMenu"); }
    void ShowTutorial() { events.push_back("ShowTutorial"); }
    void ShowGameMenu() { events.push_back("ShowGameMenu"); }
    void Follow() { events.push_back("StartFollowingPath"); }
    void Completed() { events.push_back("OnLevelCompleted"); }
    void Failed() { events.push_back("OnLevelFailed"); }
    void Level(int n) { events.push_back("SetLevel " + std::to_string(n)); }
    void Subscribe(bool on) {
        // One generic lambda serves both directions, so the list below is written once and every
        // subscription has its matching removal. The parameters are auto because the events differ
        // in type: SetLevel carries an int, the others nothing.
        auto s = [&](auto& ev, auto m) {
            if (on)
                ev.Subscribe(this, m);
            else
                ev.Unsubscribe(this, m);
        };
        s(GameAction::UIActions::HideMenu, &Recorder::HideMenu);
        s(GameAction::UIActions::ShowTutorial, &Recorder::ShowTutorial);
        s(GameAction::UIActions::ShowGameMenu, &Recorder::ShowGameMenu);
        s(GameAction::StartFollowingPath, &Recorder::Follow);
        s(GameAction::OnLevelCompleted, &Recorder::Completed);
        s(GameAction::OnLevelFailed, &Recorder::Failed);
        s(GameAction::UIActions::SetLevel, &Recorder::Level);
    }
};

// Shared ground for the lifecycle tests. A test calls BuildLevel, adds its squads, then calls
// StartLevel, and from there drives the level by killing characters and raising events. The
// recorder is already listening when the test body starts, so even the first SetLevel is caught.
class GameControllerTest : public LevelFixture {
protected:
    void SetUp() override { rec.Subscribe(true); }
    void TearDown() override { rec.Subscribe(false); }

    // The index must be stored before the first frame, since the controller works out the shown
    // level from it: index 2 gives "SetLevel 3". After that frame the two raises stand in for the
    // player tapping start and finishing the tutorial.
    void StartLevel(int savedIndex = 0) {
        UserPreferences::instance()->playerData.levelId = savedIndex;
        engine.StepFrames(1);
        GameAction::UIActions::StartGame.Raise();
        GameAction::UIActions::TutorialCompleted.Raise();
    }
    // Copies plain pointers out of the squad, which still owns its characters. Indexing the copy
    // stays steady while the squad's own list may change with each death. The tests call it after
    // StartLevel.
    std::vector<Character*> Reds(CharactersSpawner& squad) {
        std::vector<Character*> out;
        for (const auto& c : squad.SpawnedCharacters()) out.push_back(c.get());
        return out;
    }
    // Looked up afresh on each call, and null while the scene holds no completed panel, so tests
    // assert on it before reading its fields.
    UI_CompletedPanel* Panel() { return engine.FindFirst<UI_CompletedPanel>(); }
    // Expected scene names are taken from the same catalogue asset the game uses, so reordering
    // the levels does not break the tests.
    static LevelsLibrary& Catalogue() { return Content::LoadAsset<LevelsLibrary>("assets/catalogue"); }

    Recorder rec;
};

}  // namespace

TEST_F(GameControllerTest, StartAndTutorialAreHandledOnce) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    StartLevel(2);
    // Both events are raised a second time. The full list is compared below, so any repeated
    // reaction would show up as an extra entry.
    GameAction::UIActions::StartGame.Raise();
    GameAction::UIActions::TutorialCompleted.Raise();
    EXPECT_EQ(
        rec.events,
        (std::vector<std::string>{"SetLevel 3", "HideMenu", "ShowTutorial", "ShowGameMenu", "StartFollowingPath"}));
    // A single start report, carrying the saved index 2, while the level number shown is 3.
    EXPECT_EQ(KitReports(), (std::vector<std::string>{"MissionStarted \"2 Level\""}));
    EXPECT_EQ(controller->levelId, 3);
}

TEST_F(GameControllerTest, TheLastCountedRedDyingWinsSavesAtOnceAndPaysAfterTheDoorsAndTwoSeconds) {
    BuildLevel(LevelOptions{.startingAmount = 2});
    CharactersSpawner& squad = Squad(2, 20.0f);
    // Stands farther along the track and is left out of the victory count, which is why the
    // registry reports 2 Reds and not 3.
    Squad(1, 25.0f, /*countForVictory=*/false);
    StartLevel(4);
    const int coinsBefore = Currency::Money();
    const auto reds = Reds(squad);
    ASSERT_EQ(reds.size(), 2u);
    ASSERT_EQ(registry->TeamCharacterLeft(Team::Red), 2);

    // A Red that does not count changes nothing.
    engine.FindObject("Squad");
    for (Character* c : engine.FindAll<Character>())
        if (!c->CountForVictoryConditions) c->GetHealth()->Kill();
    EXPECT_FALSE(controller->levelConcluded);

    // One of the two counted Reds is still alive, so the level must go on.
    reds[0]->GetHealth()->Kill();
    EXPECT_FALSE(controller->levelConcluded);
    // No frame is stepped between this kill and the checks after it, so the conclusion, the
    // reports and the save must all happen within the Kill call.
    reds[1]->GetHealth()->Kill();
    EXPECT_TRUE(controller->levelConcluded);
    EXPECT_EQ(KitReports(),
              (std::vector<std::string>{"MissionStarted \"4 Level\"", "MissionComplete \"4 Level\"",
                                        "MissionComplete \"5 Level\""}));
    // Advanced by exactly one and saved before any wait.
    EXPECT_EQ(UserPreferences::instance()->playerData.levelId, 5);
    // Read back from disk, because the value in memory would look right even if nothing had been
    // written.
    EXPECT_EQ(UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")).levelId, 5);

    // A Blue death that empties the crowd after the win changes nothing.
    for (const auto& c : spawner->SpawnedCharacters()) c->GetHealth()->Kill();
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "OnLevelFailed"), 0);

    // No prize until the doors are down, then 2 s more.
    engine.StepSeconds(10.0);
    EXPECT_EQ(Currency::Money(), coinsBefore);
    EXPECT_EQ(Panel(), nullptr);
    GameAction::OnDoorsDestroyed.Raise();
    // The checks at 1.9 s and 2.1 s bracket the two-second wait, leaving room for frame steps that
    // do not land exactly on it.
    engine.StepSeconds(1.9);
    EXPECT_EQ(Currency::Money(), coinsBefore);
    engine.StepSeconds(0.2);
    EXPECT_EQ(Currency::Money(), coinsBefore + 200);
    EXPECT_EQ(UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")).Coins, coinsBefore + 200);
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(Panel()->coinsText);
    // The coins count up to the prize.
    EXPECT_LT(Panel()->ShownCoins(), 200);
    engine.StepSeconds(Panel()->countUpSeconds);
    EXPECT_EQ(Panel()->coinsText->text, "200");
}

// A level that pays for every soldier reaching the castle: the prize and the soldiers' coins are paid
// together, the panel shows how they add up and counts up to the whole, and the save holds it.
TEST_F(GameControllerTest, CoinsPerSoldierArePaidForEverySoldierAtTheCastle) {
    BuildLevel(LevelOptions{.startingAmount = 3});
    // Set before the level starts. Nobody in the crowd dies here, so all 3 soldiers are paid for:
    // 3 * 7 = 21 on top of the prize of 200, 221 in all.
    controller->coinsPerSoldier = 7;
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel();
    const int before = Currency::Money();
    Reds(squad)[0]->GetHealth()->Kill();
    GameAction::OnDoorsDestroyed.Raise();
    engine.StepSeconds(2.1);
    const int whole = 200 + 3 * 7;
    EXPECT_EQ(Currency::Money(), before + whole);
    EXPECT_EQ(UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")).Coins, before + whole);
    UI_CompletedPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->prizeText);
    EXPECT_EQ(panel->prizeText->text, "200 + 3 \u00d7 7");
    const int early = panel->ShownCoins();
    EXPECT_LT(early, whole);
    // Halfway through the count the number must lie strictly between the first reading and the
    // whole, which rules out a jump to the end. The full duration stepped afterwards takes it past
    // the finish.
    engine.StepSeconds(panel->countUpSeconds * 0.5);
    EXPECT_GT(panel->ShownCoins(), early);
    EXPECT_LT(panel->ShownCoins(), whole);
    engine.StepSeconds(panel->countUpSeconds);
    EXPECT_EQ(panel->coinsText->text, std::to_string(whole));
}

// The parameter: how many writes fail before the disk has room again (the win's only, or the prize's too).
class FailedSaveAtTheWin : public GameControllerTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        // The hook is static and captures a local of the test body by reference, so it must be
        // cleared before a later write can call it.
        Storage::SetBeforeRenameHookForTests(nullptr);
        GameControllerTest::TearDown();
    }
};

TEST_P(FailedSaveAtTheWin, IsLoggedWithTheFileAndThePrizeAndPanelStillCome) {
    const int failing = GetParam();
    const std::string file = dir.File("userPreferences.dat");
    BuildLevel(LevelOptions{.startingAmount = 1});
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel(0);
    GameAction::OnDoorsDestroyed.Raise();
    const int before = Currency::Money();
    int left = failing;
    // Installed after the level has started, so the writes it counts begin with the win's save.
    // With failing = 1 the first write sees 1 and throws, the second sees 0 and goes through; with
    // 2 both throw.
    Storage::SetBeforeRenameHookForTests([&left](const std::string& temp) {
        if (left-- > 0) throw StorageError(temp + ": No space left on device (simulated)");
    });
    log::LogCapture log;
    Reds(squad)[0]->GetHealth()->Kill();
    // A save that fails must not cut the win short: the completion event is still raised once and
    // the dead Red is still taken off the count.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "OnLevelCompleted"), 1);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 0);
    engine.StepSeconds(2.5);
    EXPECT_EQ(Currency::Money(), before + 200);
    EXPECT_NE(Panel(), nullptr);
    // One error for each failed write, with the path of the save file in the text.
    EXPECT_EQ(log.Count(log::Level::Error), failing);
    EXPECT_TRUE(log.Contains(log::Level::Error, file)) << (log.lines().empty() ? "" : log.lines()[0].text);
    if (failing == 1) {
        // The prize's save writes what the win's could not.
        const PlayerData saved = UserPreferences::ReadSaveFile(file);
        EXPECT_EQ(saved.levelId, 1);
        EXPECT_EQ(saved.Coins, before + 200);
    } else {
        // Both writes failed before the rename, so no save file ever appeared under the final
        // name.
        EXPECT_FALSE(Storage::FileExists(file));
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, FailedSaveAtTheWin, ::testing::Values(1, 2));

// One boundary case: the index found in the save, the level number it must show, and the index the
// save must hold after a win.
struct EdgeIndex {
    std::int32_t saved;
    std::int32_t shown;  // the level number shown and reported
    std::int32_t afterWin;
};

class SavedIndexAtTheEdge : public GameControllerTest, public ::testing::WithParamInterface<EdgeIndex> {};

TEST_P(SavedIndexAtTheEdge, ShowsTheLevelPlayedAndAWinNeverWraps) {
    const EdgeIndex c = GetParam();
    BuildLevel(LevelOptions{.startingAmount = 1});
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel(c.saved);
    EXPECT_EQ(controller->levelId, c.shown);
    EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), "SetLevel " + std::to_string(c.shown)), rec.events.end());
    Reds(squad)[0]->GetHealth()->Kill();
    EXPECT_EQ(UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")).levelId, c.afterWin);
}

// Adding one to this index would overflow, so the shown number and the index after a win both have
// to stop here.
constexpr std::int32_t kMaxIndex = std::numeric_limits<std::int32_t>::max();
// Negative indices count as 0, so -5 shows level 1 and a win saves 1. From the maximum less one,
// both results reach the maximum; from the maximum itself they stay there.
INSTANTIATE_TEST_SUITE_P(Indices, SavedIndexAtTheEdge,
                         ::testing::Values(EdgeIndex{-5, 1, 1},
                                           EdgeIndex{std::numeric_limits<std::int32_t>::min(), 1, 1},
                                           EdgeIndex{kMaxIndex - 1, kMaxIndex, kMaxIndex},
                                           EdgeIndex{kMaxIndex, kMaxIndex, kMaxIndex}));

TEST_F(GameControllerTest, DoorsDownBeforeTheWinPayAboutTwoSecondsAfterIt) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel();
    GameAction::OnDoorsDestroyed.Raise();
    const int before = Currency::Money();
    Reds(squad)[0]->GetHealth()->Kill();
    engine.StepSeconds(1.9);
    EXPECT_EQ(Currency::Money(), before);
    engine.StepSeconds(0.2);
    EXPECT_EQ(Currency::Money(), before + 200);
}

TEST_F(GameControllerTest, DoorsAlreadyDownLetTheTwoSecondsCountFromTheWinItself) {
    // A quarter second is exact in binary floating point, so eight frames add up to 2 s with no
    // rounding: seven frames are 1.75 s and must not pay, the eighth must.
    engine.SetHeadlessFrameTime(0.25f);  // exact steps: the 2 s end on a frame
    BuildLevel(LevelOptions{.startingAmount = 1});
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel();
    GameAction::OnDoorsDestroyed.Raise();
    const int before = Currency::Money();
    Reds(squad)[0]->GetHealth()->Kill();
    engine.StepFrames(7);
    EXPECT_EQ(Currency::Money(), before);
    engine.StepFrames(1);  // 2 s after the win, not a frame later
    EXPECT_EQ(Currency::Money(), before + 200);
}

TEST_F(GameControllerTest, TheCrowdsLastSoldierDyingLosesWithoutSaving) {
    BuildLevel(LevelOptions{.startingAmount = 2});
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel(1);
    // The loop walks a copy of the list, so deaths that change the spawner's own list cannot
    // disturb it. Two soldiers die, yet only one loss may be raised.
    for (const auto& c : std::vector(spawner->SpawnedCharacters())) c->GetHealth()->Kill();
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "OnLevelFailed"), 1);
    EXPECT_FALSE(crowd->isFollowing);
    EXPECT_EQ(KitReports(),
              (std::vector<std::string>{"MissionStarted \"1 Level\"", "MissionFailed \"1 Level\"",
                                        "MissionFailed \"2 Level\""}));
    // A loss writes nothing, and no earlier save was made in this test's directory, so the file
    // must not exist at all.
    EXPECT_FALSE(Storage::FileExists(dir.File("userPreferences.dat")));
    // And the reverse: a Red wipe after the loss is no win.
    Reds(squad)[0]->GetHealth()->Kill();
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "OnLevelCompleted"), 0);
    ASSERT_NE(Panel(), nullptr);
}

// The parameter: whether the level won is the catalogue's last listed (after it the repeatable ones
// come round) rather than its first.
class NextLevel : public GameControllerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NextLevel, TheCompletedPanelLoadsTheLevelOfTheNextIndex) {
    // For the last listed level the saved index is size - 1, so the next index equals size, one
    // past the list, and GetLevel must still return a level for it.
    const int saved = GetParam() ? static_cast<int>(Catalogue().levels.size()) - 1 : 0;
    const std::string next = Catalogue().GetLevel(saved + 1)->scene;
    ASSERT_NE(next, Catalogue().GetLevel(saved)->scene);  // else a reload would pass for the next level
    BuildLevel(LevelOptions{.startingAmount = 1});
    CharactersSpawner& squad = Squad(1, 20.0f);
    StartLevel(saved);
    GameAction::OnDoorsDestroyed.Raise();
    Reds(squad)[0]->GetHealth()->Kill();
    engine.StepSeconds(2.5);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(UserPreferences::instance()->playerData.levelId, saved + 1);
    ASSERT_NE(phx::UiLayout::FindShownButton(engine, "Next"), nullptr);
    phx::UiLayout::FindShownButton(engine, "Next")->Click();
    // The click only asks for the next level; the frames give the scene change time to take effect
    // before the active scene is read.
    engine.StepFrames(2);
    EXPECT_EQ(engine.activeScene()->name(), next);
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, NextLevel, ::testing::Bool());

TEST_F(GameControllerTest, TheFailedPanelReloadsTheSameLevel) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    Squad(1, 20.0f);
    StartLevel(0);
    spawner->SpawnedCharacters()[0]->GetHealth()->Kill();
    const std::string played = Catalogue().GetLevel(0)->scene;
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(phx::UiLayout::FindShownButton(engine, "Retry"), nullptr);
    // The failed panel shows how far the crowd got.
    ASSERT_TRUE(Panel()->progressImage);
    EXPECT_FLOAT_EQ(Panel()->progressImage->fillAmount, crowd->OnTrackProgress());
    ASSERT_TRUE(Panel()->progressText);
    // The fraction is rounded to the nearest whole percent, so 0.126 would read "13%".
    EXPECT_EQ(Panel()->progressText->text, std::to_string(std::lround(crowd->OnTrackProgress() * 100.0f)) + "%");
    // Each start raises HideMenu once, so counting it counts starts. The recorder listens to
    // static events and keeps hearing them after the scene is reloaded.
    const auto starts = [&] { return std::count(rec.events.begin(), rec.events.end(), "HideMenu"); };
    EXPECT_EQ(starts(), 1);
    phx::UiLayout::FindShownButton(engine, "Retry")->Click();
    engine.StepFrames(2);
    EXPECT_EQ(engine.activeScene()->name(), played);
    EXPECT_EQ(UserPreferences::instance()->playerData.levelId, 0);
    // ... and starts it again at once, past its main menu, once.
    engine.StepSeconds(2.0);
    EXPECT_EQ(starts(), 2);
    // The flag is static and outlives the scene, so it must be down again by now, or a later load
    // would skip the main menu too.
    EXPECT_FALSE(GameController::startAtOnce);
}

TEST_F(GameControllerTest, ProgressKeepsBeingPublishedAfterTheEnd) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    Squad(1, 20.0f);
    StartLevel();
    spawner->SpawnedCharacters()[0]->GetHealth()->Kill();
    int raises = 0;
    auto count = [&](float) { ++raises; };
    GameAction::UIActions::OnProgressChanged.SubscribeCallable(&count);
    engine.StepFrames(3);
    // The callable is a local subscribed by address, so the same address is removed before it goes
    // out of scope. Three frames after the loss must have given exactly three raises.
    GameAction::UIActions::OnProgressChanged.UnsubscribeCallable(&count);
    EXPECT_EQ(raises, 3);
}

TEST_F(GameControllerTest, NamedListenersFollowTheirEventAndInvokeStartRaisesTheStart) {
    BuildLevel(LevelOptions{.startingAmount = 1, .controller = true});
    std::vector<std::string> got;
    GameActionListener* a = nullptr;
    GameActionListener* b = nullptr;
    GameActionListener* none = nullptr;
    engine.Build([&] {
        a = &engine.CreateObject("a").AddComponent<GameActionListener>();
        a->actionName = "OnLevelCompleted";
        b = &engine.CreateObject("b").AddComponent<GameActionListener>();
        b->actionName = "OnLevelCompleted";
        none = &engine.CreateObject("c").AddComponent<GameActionListener>();
        none->actionName = "";
    });
    a->OnAction.AddListener([&] { got.push_back("a"); });
    b->OnAction.AddListener([&] { got.push_back("b"); });
    none->OnAction.AddListener([&] { got.push_back("none"); });
    GameAction::OnLevelCompleted.Raise();
    a->gameObject().SetActive(false);
    GameAction::OnLevelCompleted.Raise();
    // The first raise reaches both listeners in the order they were created; the second finds a's
    // object inactive and reaches only b. The listener without an event name adds nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "b"}));

    engine.StepFrames(1);
    auto& starter = engine.CreateObject("start").AddComponent<InvokeStartEvent>();
    starter.Invoke();
    starter.Invoke();
    // Invoked twice, but the level starts once, so the menu is hidden once.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "HideMenu"), 1);
}

// The parameter: the crowd's start, set in code (content refuses one below 1); an upgrade that takes
// the start below 1 leaves the same empty crowd.
class EmptyCrowd : public GameControllerTest, public ::testing::WithParamInterface<int> {};

TEST_P(EmptyCrowd, ACrowdThatSetsOffWithNobodyLoses) {
    BuildLevel(LevelOptions{.startingAmount = GetParam()});
    Squad(1, 20.0f);
    StartLevel(0);
    // No character is killed here, so the loss has to come from the empty crowd itself and not
    // from a death. Stepping two frames also shows that it is raised once, not again each frame.
    engine.StepFrames(2);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "OnLevelFailed"), 1);
}

INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, EmptyCrowd, ::testing::Values(0, -5));
