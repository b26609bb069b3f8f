/*
 * Loads the level catalogue and maps the ever-growing saved index to a level. At load each entry's
 * scene is checked and the repeatable levels are copied into their own list. GetLevel serves the
 * catalogue first and that list afterwards, while NextIndex gives the index to save after a win.
 */
#include "game/flow/LevelsLibrary.h"

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <limits>
#include <string>

PHX_REGISTER_RECORD(LevelData, [](auto& t) {
    t.Field("scene", &LevelData::scene);
    t.Field("IsRepeatable", &LevelData::IsRepeatable);
    // A level that names no scene file would only show as a game that never starts.
    t.Check([](LevelData& level, const phx::JsonValue& v, phx::ContentContext& ctx, const std::string& p) {
        if (phx::Content::HasScene(level.scene)) return true;
        const phx::JsonValue* at = v.Find("scene");
        std::string file;
        try {
            // SceneFile can throw for a path it does not accept; the first issue's message then
            // completes the error text instead.
            file = "there is no plain file " + phx::Content::SceneFile(level.scene);
        } catch (const phx::ContentError& e) {
            file = e.issues().front().message;
        }
        // Points at the scene value, or at the whole record when the field is absent.
        ctx.Error(at ? *at : v, phx::JsonPointer(p, "scene"), "expected the content path of a scene file, but " + file);
        return false;
    });
});
PHX_REGISTER_ASSET(LevelsLibrary, [](auto& t) {
    t.Field("levels", &LevelsLibrary::levels, {1, 1000});
    t.Loaded(&LevelsLibrary::LoadRepeatableLevels);
});

// The entries are copies, so a rebuild invalidates pointers GetLevel gave out from the old list,
// and later edits to levels do not show until then.
void LevelsLibrary::LoadRepeatableLevels() {
    std::vector<LevelData> list;
    for (const LevelData& level : levels)
        if (level.IsRepeatable) list.push_back(level);
    repeatableLevels = std::move(list);
}

const LevelData* LevelsLibrary::GetLevel(std::int32_t levelIndex) {
    const auto count = static_cast<std::int64_t>(levels.size());
    if (levels.empty()) {
        phx::log::Warning("The level catalogue is empty: there is no level for index " + std::to_string(levelIndex));
        return nullptr;
    }
    if (levelIndex < 0) {
        phx::log::Warning("Level index " + std::to_string(levelIndex) + " is negative: playing the first level");
        return &levels.front();
    }
    if (levelIndex < count) return &levels[static_cast<std::size_t>(levelIndex)];

    // The list is absent after OnDisable, so it is built again on demand.
    if (!repeatableLevels) LoadRepeatableLevels();
    if (repeatableLevels->empty()) {
        phx::log::Warning("Level index " + std::to_string(levelIndex) +
                          " is past the catalogue's end and no level is repeatable: playing the last level");
        return &levels.back();
    }
    const auto repeatable = static_cast<std::int64_t>(repeatableLevels->size());
    // Counts on from the catalogue's end: with 10 levels, 4 of them repeatable, index 13 gives (13
    // - 10) % 4 = 3, the fourth repeatable level, and 14 starts again at the first.
    return &(*repeatableLevels)[static_cast<std::size_t>((levelIndex - count) % repeatable)];
}

std::int32_t LevelsLibrary::LevelNumber(std::int32_t levelIndex) {
    if (levelIndex < 0) return 1;
    if (levelIndex == std::numeric_limits<std::int32_t>::max()) return levelIndex;
    return levelIndex + 1;
}

// The number shown for a level equals the next index: a win at 4 saves 5. A negative index played
// the first level, so 1, the second level, follows.
std::int32_t LevelsLibrary::NextIndex(std::int32_t levelIndex) { return LevelNumber(levelIndex); }
