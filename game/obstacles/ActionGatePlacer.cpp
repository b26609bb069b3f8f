/*
 * Works out a pose on the level path and writes it to the gate's object, replacing its position
 * and rotation.
 */
#include "game/obstacles/ActionGatePlacer.h"

#include "platform/navigation/level_path.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(ActionGatePlacer, [](auto& t) {
    t.Field("isActive", &ActionGatePlacer::isActive);
    t.Field("percentPosition", &ActionGatePlacer::percentPosition);
    t.Operation("UpdateGatePosition", &ActionGatePlacer::UpdateGatePosition);
});

void ActionGatePlacer::UpdateGatePosition() {
    if (!isActive) return;
    const phx::LevelPath* levelPath = engine().FindFirst<phx::LevelPath>();
    if (!levelPath) return;
    const phx::SmoothPath& path = levelPath->path();
    // percentPosition is a fraction despite its name: 0.25 on a path 200 units long gives a
    // distance of 50.
    const float dist = path.length() * percentPosition;
    gameObject().SetPose(path.PointAtDistance(dist), phx::LookRotation(path.DirectionAtDistance(dist), phx::kVec3Up));
}
