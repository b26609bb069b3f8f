// Every level of the catalogue, built from its file: the track as long as its path, the crowd and
// the squads with the soldiers and archers the file asks for, all standing on the navigation mesh,
// and the castle with what the finale needs. What to expect is read from the file itself.

#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/content/GameContent.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/LevelsLibrary.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/content.h"
#include "platform/content/json.h"
#include "platform/navigation/level_path.h"
#include "platform/navigation/navigation.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace phx;

namespace {

// What a level file says it holds.
struct Expected {
    // Sum of the straight distances between consecutive points of the LevelPath, in the file's own
    // units.
    float pathLength = 0.0f;
    int crowd = 0;
    // Soldiers of every squad, archers included, so archers is a part of this count and not an
    // addition to it.
    int reds = 0;
    int archers = 0;
};

// Takes a content path as the files write it, relative to the content root and without its
// extension: "templates/crowd" reads templates/crowd.json.
JsonValue ReadJson(const std::string& contentPath) {
    return JsonValue::Parse(Storage::ReadFile(Content::Root() + "/" + contentPath + ".json"));
}

// Looks only at the first component of the given type, and gives null when either the type or the
// field is absent. The result points into components, so that value must outlive it.
const JsonValue* FieldOf(const JsonValue& components, std::string_view type, std::string_view field) {
    for (const JsonValue& c : components.items())
        if (const JsonValue* t = c.Find("type"); t && t->AsString() == type) return c.Find(field);
    return nullptr;
}

// A copy's field: its override, else the template's own value.
int CopiedInteger(const JsonValue& copy, std::string_view type, std::string_view field) {
    // Overrides are keyed by component type, then by field. A miss at any of the three steps falls
    // through to the template.
    if (const JsonValue* overrides = copy.Find("overrides"))
        if (const JsonValue* fields = overrides->Find(type))
            if (const JsonValue* v = fields->Find(field)) return static_cast<int>(v->AsInteger());
    // Kept in a local because v points into it; the number is taken out before it goes. Only the
    // components of the template's root are searched, and a field missing there too counts as 0.
    const JsonValue root = ReadJson(copy.Find("template")->AsString());
    const JsonValue* v = FieldOf(*root.Find("template")->Find("components"), type, field);
    return v ? static_cast<int>(v->AsInteger()) : 0;
}

// Works out the expected numbers from the JSON alone, without building anything, so the test
// compares the built level with a second, independent reading. Only the scene's top-level objects
// are visited, not their children.
Expected Read(const std::string& scene) {
    Expected x;
    const JsonValue file = ReadJson(scene);
    for (const JsonValue& o : file.Find("scene")->items()) {
        if (const JsonValue* components = o.Find("components"))
            if (const JsonValue* points = FieldOf(*components, "LevelPath", "points"))
                for (std::size_t i = 1; i < points->items().size(); ++i) {
                    const auto& a = points->items()[i - 1].items();
                    const auto& b = points->items()[i].items();
                    x.pathLength += static_cast<float>(std::hypot(b[0].AsNumber() - a[0].AsNumber(),
                                                                  b[1].AsNumber() - a[1].AsNumber(),
                                                                  b[2].AsNumber() - a[2].AsNumber()));
                }
        const JsonValue* t = o.Find("template");
        if (!t) continue;
        if (t->AsString() == "templates/crowd") x.crowd = CopiedInteger(o, "FollowerBehaviour", "StartingAmount");
        const JsonValue spawner = ReadJson(t->AsString());
        const JsonValue* components = spawner.Find("template")->Find("components");
        if (!components) continue;  // a template whose root only groups its children (the cameras)
        const JsonValue* soldier = FieldOf(*components, "CharactersSpawner", "characterTemplate");
        // A squad is known by its two spawner components, not by its template's name, so a new
        // squad template is counted without a change here. The template itself must set
        // spawnsAmount, even if each copy overrides it.
        if (!soldier || !FieldOf(*components, "EnemiesSpawner", "spawnsAmount")) continue;
        const int amount = CopiedInteger(o, "EnemiesSpawner", "spawnsAmount");
        x.reds += amount;
        // A squad of 5 archers adds 5 to reds and 5 to archers. The soldier's kind is read from
        // the squad's template, not from the copy's overrides.
        if (soldier->AsString() == "templates/soldier-archer") x.archers += amount;
    }
    return x;
}

}  // namespace

TEST(LevelBuild, EveryLevelFileBuildsItsCrowdSquadsAndCastleOnTheNavigationMesh) {
    test::TempDataDir dir;
    GameContent::Install();
    std::vector<std::string> scenes;
    {
        // This engine lives only for the block, so it is gone before the first level's engine is
        // made; the scene names are copied out as strings to outlast it.
        Engine e;
        for (const LevelData& l : Content::LoadAsset<LevelsLibrary>("assets/catalogue").levels)
            scenes.push_back(l.scene);
    }
    // Keeps the loop below from passing on an empty or cut-down catalogue.
    ASSERT_GE(scenes.size(), 10u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        const Expected x = Read(scene);
        // With an expected count of 0, a level that spawned nobody would match it.
        ASSERT_GT(x.crowd, 0);
        ASSERT_GT(x.reds, 0);
        UserPreferences::ResetForNextEngine();
        Engine e;
        e.LoadSceneNow(scene);
        e.StepFrames(2);
        const LevelPath* path = e.FindFirst<LevelPath>();
        ASSERT_NE(path, nullptr);
        // The built path may differ from the sum of straight segments by up to 2 units.
        EXPECT_NEAR(path->path().length(), x.pathLength, 2.0f);
        const FollowerBehaviour* crowd = e.FindFirst<FollowerBehaviour>();
        ASSERT_NE(crowd, nullptr);
        EXPECT_EQ(crowd->WarriorsAmount(), x.crowd);
        CharactersContainer* registry = e.FindFirst<CharactersContainer>();
        ASSERT_NE(registry, nullptr);
        EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), x.crowd);
        EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), x.reds);
        int archers = 0;
        for (const auto& red : registry->GetCharacters(Team::Red))
            if (red->gameObject().name() == "Enemy Archer") ++archers;
        EXPECT_EQ(archers, x.archers);
        for (const char* name : {"Castle", "Castle Doors", "Finale Target Point", "Finale Camera", "Main Camera"})
            EXPECT_NE(e.FindObject(name), nullptr) << name;
        // The crowd's anchor carries the scanner that starts its fights.
        EXPECT_NE(e.FindObject("Threat Scanner"), nullptr);
        for (Character* c : e.FindAll<Character>())
            EXPECT_TRUE(c->GetComponent<NavigationAgent>()->isOnNavMesh()) << c->gameObject().name();
    }
    UserPreferences::ResetForNextEngine();
}
