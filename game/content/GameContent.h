#pragma once
// The game's side of content files: its layer names, scenes loaded from files by their content path,
// and the checks that a level file is playable (beyond what loading checks):
// - a level (a scene with a GameController) has the castle doors wired to
//   CastleDoors.InvokeDoorsDestroyed, directly or through CastleDoorsFall.Fall on the doors (without
//   it a won level never pays nor shows its panel), a crowd
//   (FollowerBehaviour with a CharactersSpawner), a LevelPath at most kMaxPathLength long that runs
//   roughly along +Z, a floor (TrackFloor or NavigationSurface), one GameController only, and one
//   enemy squad or more (at most kMaxSquads, kMaxEnemies soldiers in all): the level is won when
//   the last enemy falls;
// - no scene places a UserPreferences or a BackManager: both live for the whole game and make
//   themselves when first asked for.
// Install is safe to call more than once.

#include "platform/content/content.h"

namespace GameContent {

// Limits of a level as a whole (each field's own limits are in its registration).
inline constexpr double kMaxPathLength = 2000.0;  // metres along the level path
inline constexpr int kMaxSquads = 30;
inline constexpr int kMaxEnemies = 1500;  // soldiers of every squad together

void Install();

// The checks above, for a built scene.
void CheckPlayable(const phx::Content::SceneSummary& scene, std::vector<phx::ContentIssue>& issues);

}  // namespace GameContent
