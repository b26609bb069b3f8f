/*
 * Builds the track's obstacles from a few shared pieces: a posed root, trigger boxes, soldier
 * triggers, and simple meshes whose materials are shared by name. For zones, holes, catapults and
 * fire walls, a soldier entering the volume raises OnCharacterEnter, and a call bound by component
 * and operation name runs the obstacle's behaviour. Fire walls and cannons are also driven by
 * timers, through calls bound the same way. The cannon ball, its explosion and its crater are
 * templates, built when an instance is made and not along with the level.
 */
#include "game/content/ObstacleTemplates.h"

#include "game/flow/Layers.h"
#include "game/obstacles/ActionGate.h"
#include "game/obstacles/ActionGateView.h"
#include "game/obstacles/CannonBallBehaviour.h"
#include "game/obstacles/CannonBehaviour.h"
#include "game/obstacles/CharacterTrigger.h"
#include "game/obstacles/EquipmentZone.h"
#include "game/obstacles/Hole.h"
#include "game/obstacles/ProjectileMovement.h"
#include "game/obstacles/PushCharacter.h"
#include "game/obstacles/TimedIntervalEventPlayer.h"
#include "game/obstacles/Trap.h"
#include "game/obstacles/TrapTimer.h"
#include "game/obstacles/Trap_Catapult.h"
#include "game/obstacles/Trap_FireWall.h"
#include "platform/animation.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace phx;

namespace ObstacleTemplates {
namespace {

constexpr LayerMask kSoldiers = Layers::Mask(Layers::Character);

// The first registration of a name wins: later calls get that material back and their colour
// arguments are ignored. A different look therefore needs a different name.
MaterialAsset Look(const char* name, Color color, bool transparent = false, Color emission = {0, 0, 0, 0}) {
    if (MaterialAsset m = Materials::Find(name)) return m;
    return Materials::Register(Material{name, color, transparent, emission});
}

// Size and centre are in the object's own space. The material may be null, as it is for the gate's
// planes.
MeshRenderer& Mesh(GameObject& o, PrimitiveMesh mesh, Vec3 size, const MaterialAsset& material, Vec3 center = Vec3(0)) {
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.center = center;
    r.sharedMaterial = material;
    return r;
}

// The heading is flattened so the obstacle stands upright on a slope: (0, 0.5, 1) faces along (0,
// 0, 1). A purely vertical `forward` would leave no direction to look in, so callers must pass one
// with some horizontal part.
GameObject& Root(Engine& e, const char* name, Vec3 at, Vec3 forward) {
    GameObject& o = e.CreateObject(name);
    o.SetLayer(Layers::Obstacle);
    o.SetPose(at, LookRotation(Vec3(forward.x, 0.0f, forward.z)));
    return o;
}

// A trigger reports what enters without blocking it. Callers set the centre's y to half the
// height, such as 1.5 for a 3 high gate, so the box stands on the ground and doesn't sink halfway
// into it.
BoxCollider& Volume(GameObject& o, Vec3 size, Vec3 center) {
    auto& box = o.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    box.center = center;
    return box;
}

// Put this on the same object as the volume it listens to. The mask limits it to the Character
// layer; the caller still has to wire OnCharacterEnter.
CharacterTrigger& SoldierTrigger(GameObject& o) {
    auto& t = o.AddComponent<CharacterTrigger>();
    t.characterLayer = kSoldiers;
    return t;
}

// Makes what single and double gates have in common. The three poles and two planes are built for
// both kinds; the amount, side and gate data are left for the caller to fill in.
ActionGate& GateFrame(Engine& e, Vec3 at, Vec3 forward) {
    GameObject& root = Root(e, "Action Gate", at, forward);
    // The anchor's sensor crosses this thin volume as the crowd runs through the frame.
    Volume(root, Vec3(kTrackWidth, 3.0f, 0.4f), Vec3(0.0f, 1.5f, 0.0f));
    auto& gate = root.AddComponent<ActionGate>();
    auto& view = root.AddComponent<ActionGateView>();
    view.increaseActionMaterial = Look("Gate Increase", Color{0.2f, 0.55f, 1.0f, 0.55f}, true);
    view.decreaseActionMaterial = Look("Gate Decrease", Color{1.0f, 0.25f, 0.2f, 0.55f}, true);
    const MaterialAsset pole = Look("Gate Pole", Color{0.92f, 0.92f, 0.95f, 1.0f});
    // With a track width of 14, half is 7, so the poles stand at -7, 0 and 7.
    const float half = kTrackWidth * 0.5f;
    auto makePole = [&](const char* name, float x) -> ObjectRef {
        GameObject& p = e.CreateObject(name, &root);
        p.SetLayer(Layers::Obstacle);
        p.SetLocalPosition(Vec3(x, 0.0f, 0.0f));
        Mesh(p, PrimitiveMesh::Pole, Vec3(1.5f, 3.6f, 1.5f), pole);
        return p;
    };
    view.leftPole = makePole("Left Pole", -half);
    view.middlePole = makePole("Middle Pole", 0.0f);
    view.rightPole = makePole("Right Pole", half);
    auto makePlane = [&](const char* name, float x) -> ObjectRef {
        GameObject& p = e.CreateObject(name, &root);
        p.SetLayer(Layers::Obstacle);
        p.SetLocalPosition(Vec3(x, 1.8f, 0.0f));
        // No material yet: the view holds the increase and decrease ones. At 6.7 wide and centred
        // on 3.5, a plane runs from 0.15 to 6.85, just short of the pole centres at 0 and 7.
        Mesh(p, PrimitiveMesh::Box, Vec3(half - 0.3f, 2.6f, 0.08f), nullptr);
        GameObject& label = e.CreateObject("Label", &p);
        label.SetLocalPosition(Vec3(0.0f, 0.0f, -0.1f));  // just in front of the panel, towards the crowd
        auto& text = label.AddComponent<TextLabel3D>();
        text.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        text.fontSize = 1.4f;
        return p;
    };
    view.leftPlane = makePlane("Left Plane", -half * 0.5f);
    view.rightPlane = makePlane("Right Plane", half * 0.5f);
    return gate;
}

// A one-shot effect: with no steady emission and no looping, all `count` particles come in a
// single burst. It stays idle until something plays it, unless the caller turns playOnAwake back
// on.
GameObject& Burst(Engine& e, GameObject& parent, Color color, int count) {
    GameObject& o = e.CreateObject("Burst", &parent);
    auto& p = o.AddComponent<ParticleEffect>();
    p.playOnAwake = false;
    p.looping = false;
    p.emissionRate = 0.0f;
    p.burstCount = count;
    p.lifetime = 0.7f;
    p.startSpeed = 4.0f;
    p.startSize = 0.25f;
    p.startColor = color;
    p.spreadAngle = 60.0f;
    p.gravity = Vec3(0.0f, -6.0f, 0.0f);
    return o;
}

}  // namespace

// Sets only the fields of a one-sided gate; leftGate and rightGate keep their defaults.
ActionGate& SingleGate(Engine& e, Vec3 at, Vec3 forward, Side side, GateData data) {
    ActionGate& gate = GateFrame(e, at, forward);
    gate.gatesAmount = 1;
    gate.side = side;
    gate.gateData = data;
    return gate;
}

// The counterpart of SingleGate: side and gateData keep their defaults here.
ActionGate& DoubleGate(Engine& e, Vec3 at, Vec3 forward, GateData left, GateData right) {
    ActionGate& gate = GateFrame(e, at, forward);
    gate.gatesAmount = 2;
    gate.leftGate = left;
    gate.rightGate = right;
    return gate;
}

GameObject& Zone(Engine& e, Vec3 at, Vec3 forward, ZoneKind kind, float width) {
    // Both tables are indexed by the ZoneKind value, so their order must follow the enum: Hammers
    // 0, Spears 1, Shields 2, Reset 3. A new kind needs an entry in each and a case in the switch
    // below, or it would be built as a shield zone. The name also serves as the material's name.
    static const char* const names[] = {"Hammer Zone", "Spear Zone", "Shield Zone", "Reset Zone"};
    static const Color colors[] = {
        {0.85f, 0.55f, 0.2f, 1.0f}, {0.75f, 0.75f, 0.3f, 1.0f}, {0.3f, 0.7f, 0.95f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}};
    const int k = static_cast<int>(kind);
    GameObject& root = Root(e, names[k], at, forward);
    Volume(root, Vec3(width, 1.0f, 2.0f), Vec3(0.0f, 0.5f, 0.0f));
    CharacterTrigger& trigger = SoldierTrigger(root);
    GameObject& model = e.CreateObject("Model", &root);
    model.SetLayer(Layers::Obstacle);
    // Raised slightly so that the flat pad doesn't flicker against the ground at the same height.
    model.SetLocalPosition(Vec3(0.0f, 0.02f, 0.0f));
    Mesh(model, PrimitiveMesh::Plane, Vec3(width, 1.0f, 2.0f), Look(names[k], colors[k]));
    const char* where = "level obstacles/zone/OnCharacterEnter";
    // A reset zone isn't wired as an EquipmentZone, so it leaves before the model and burst are
    // assigned and has no burst at all.
    if (kind == ZoneKind::Reset) {
        root.AddComponent<ResetZone>();
        trigger.OnCharacterEnter.AddCall(root, "ResetZone", "ResetEquipement", std::nullopt, where);
        return root;
    }
    // The switch picks the component together with the two names the call is bound by; the three
    // must stay matched. Its default covers Shields, so the zone is set whichever kind gets here.
    EquipmentZone* zone = nullptr;
    const char* type = nullptr;
    const char* operation = nullptr;
    switch (kind) {
    case ZoneKind::Hammers:
        zone = &root.AddComponent<HammerZone>(), type = "HammerZone", operation = "EquipHammers";
        break;
    case ZoneKind::Spears:
        zone = &root.AddComponent<SpearZone>(), type = "SpearZone", operation = "EquipSpears";
        break;
    default:
        zone = &root.AddComponent<ShieldZone>(), type = "ShieldZone", operation = "EquipShields";
        break;
    }
    zone->Model = model;
    // Burst puts a ParticleEffect on the object it returns, so the lookup can be dereferenced
    // directly.
    zone->Part = *Burst(e, root, colors[k], 40).GetComponent<ParticleEffect>();
    trigger.OnCharacterEnter.AddCall(root, type, operation, std::nullopt, where);
    return root;
}

GameObject& Hole(Engine& e, Vec3 at, Vec3 forward, Vec2 size) {
    GameObject& root = Root(e, "Hole", at, forward);
    // The size's y is a length along the track, so it goes into the box's z; the volume is 1 high
    // whatever the size.
    Volume(root, Vec3(size.x, 1.0f, size.y), Vec3(0.0f, 0.5f, 0.0f));
    CharacterTrigger& trigger = SoldierTrigger(root);
    auto& push = root.AddComponent<PushCharacter>();
    push.force = 9000.0f;
    push.towardsCenter = true;
    // The leading :: is needed: inside this function plain Hole names the function, not the
    // component class.
    root.AddComponent<::Hole>();
    trigger.OnCharacterEnter.AddCall(root, "Hole", "Kill", std::nullopt, "level obstacles/hole/OnCharacterEnter");
    Mesh(root, PrimitiveMesh::Box, Vec3(size.x, 0.04f, size.y), Look("Hole", Color{0.05f, 0.05f, 0.07f, 1.0f}),
         Vec3(0.0f, 0.02f, 0.0f));
    return root;
}

// The work is split over two objects: the plate carries the volume and the trigger, while the
// push, the animator and the Trap_Catapult sit on the root. The trigger's call must therefore
// target the root.
GameObject& Catapult(Engine& e, Vec3 at, Vec3 forward) {
    GameObject& root = Root(e, "Catapult", at, forward);
    auto& push = root.AddComponent<PushCharacter>();
    push.force = 60000.0f;
    // Mostly upwards, with a smaller share along z.
    push.direction = Vec3(0.0f, 1.0f, 0.4f);
    root.AddComponent<Animator>().controller = "Catapult";
    auto& catapult = root.AddComponent<Trap_Catapult>();
    catapult.charactersLayer = kSoldiers;
    GameObject& plate = e.CreateObject("Plate", &root);
    plate.SetLayer(Layers::Obstacle);
    Volume(plate, Vec3(2.6f, 1.0f, 2.6f), Vec3(0.0f, 0.5f, 0.0f));
    CharacterTrigger& trigger = SoldierTrigger(plate);
    trigger.OnCharacterEnter.AddCall(root, "Trap_Catapult", "TriggerCatapult", std::nullopt,
                                     "level obstacles/catapult/OnCharacterEnter");
    Mesh(plate, PrimitiveMesh::Box, Vec3(2.6f, 0.15f, 2.6f), Look("Catapult Plate", Color{0.55f, 0.38f, 0.22f, 1.0f}),
         Vec3(0.0f, 0.08f, 0.0f));
    return root;
}

GameObject& FireWall(Engine& e, Vec3 at, Vec3 forward, float width, float onTime, float offTime) {
    GameObject& root = Root(e, "Fire Wall", at, forward);
    BoxCollider& volume = Volume(root, Vec3(width, 2.0f, 0.8f), Vec3(0.0f, 1.0f, 0.0f));
    volume.SetEnabled(false);  // the flames switch it on
    // The stone kerb the flames rise from; it also keeps the object in the physics world while the
    // volume is off, so switching the volume costs no allocation.
    auto& kerb = root.AddComponent<BoxCollider>();
    // Only 0.2 high against the flames' 2.0, and the same size and centre as the stone mesh below,
    // so what is seen matches what is solid. Change the two together.
    kerb.size = Vec3(width, 0.2f, 0.8f);
    kerb.center = Vec3(0.0f, 0.1f, 0.0f);
    CharacterTrigger& trigger = SoldierTrigger(root);
    root.AddComponent<Trap>();
    trigger.OnCharacterEnter.AddCall(root, "Trap", "Kill", std::nullopt, "level obstacles/fire wall/OnCharacterEnter");
    auto& flames = root.AddComponent<ParticleEffect>();
    flames.playOnAwake = false;
    // A steady stream, unlike Burst: at 60 a second and 0.6 seconds each, about 36 particles are
    // alive at once.
    flames.emissionRate = 60.0f;
    flames.lifetime = 0.6f;
    flames.startSpeed = 3.0f;
    flames.startSize = 0.35f;
    flames.startColor = Color{1.0f, 0.55f, 0.1f, 1.0f};
    // Half the width to each side spreads the flames over the whole wall.
    flames.radius = width * 0.5f;
    auto& timer = root.AddComponent<TrapTimer>();
    timer.enableOnStart = false;  // from the level's start
    timer.enableTime = onTime;
    timer.disableTime = offTime;
    auto& wall = root.AddComponent<Trap_FireWall>();
    // Handed over explicitly because the root has two BoxColliders, and switching the kerb instead
    // of the volume would leave the flames harmless.
    wall.trapCollider = volume;
    wall.trapParticles = flames;
    // The timer only raises events; the wall component acts on them, using the collider and
    // particles given above.
    timer.OnTrapEnabled.AddCall(root, "Trap_FireWall", "EnableWall", std::nullopt, "level obstacles/fire wall/timer");
    timer.OnTrapDisabled.AddCall(root, "Trap_FireWall", "DisableWall", std::nullopt, "level obstacles/fire wall/timer");
    const MaterialAsset stone = Look("Fire Wall Base", Color{0.35f, 0.33f, 0.32f, 1.0f});
    Mesh(root, PrimitiveMesh::Box, Vec3(width, 0.2f, 0.8f), stone, Vec3(0.0f, 0.1f, 0.0f));
    return root;
}

// The template is made once, on the first call, and lives until the program ends, so every cannon
// can share it. Its builders capture nothing and work on the engine passed to them, which lets
// them run long after this function has returned.
const Template& CannonBall() {
    static const Template t{
        "Cannon Ball", [](Engine& e, GameObject* parent) -> GameObject& {
            GameObject& ball = e.CreateObject("Cannon Ball", parent);
            Mesh(ball, PrimitiveMesh::Sphere, Vec3(0.6f), Look("Cannon Ball", Color{0.12f, 0.12f, 0.13f, 1.0f}));
            auto& move = ball.AddComponent<ProjectileMovement>();
            auto& blast = ball.AddComponent<CannonBallBehaviour>();
            blast.ExplosionParts = {"Explosion", [](Engine& e2, GameObject* p) -> GameObject& {
                                        GameObject& o = e2.CreateObject("Explosion", p);
                                        // Burst's effect waits to be played, and nothing is wired
                                        // here to start it, so playOnAwake is turned on to let it
                                        // go off as the explosion appears.
                                        GameObject& fx = Burst(e2, o, Color{1.0f, 0.6f, 0.15f, 1.0f}, 60);
                                        // Spent, it stays where it burst, as the crater does.
                                        fx.GetComponent<ParticleEffect>()->playOnAwake = true;
                                        return o;
                                    }};
            blast.Crater = {"Crater", [](Engine& e2, GameObject* p) -> GameObject& {
                                GameObject& o = e2.CreateObject("Crater", p);
                                Mesh(o, PrimitiveMesh::Disc, Vec3(2.4f, 1.0f, 2.4f),
                                     Look("Crater", Color{0.18f, 0.15f, 0.12f, 1.0f}), Vec3(0.0f, 0.03f, 0.0f));
                                return o;
                            }};
            // The call targets the ball being built, so each instance sets off its own explosion.
            move.OnTargetReached.AddCall(ball, "CannonBallBehaviour", "Explode", std::nullopt,
                                         "cannon ball/OnTargetReached");
            return ball;
        }};
    return t;
}

// Faces the cannon from `at` towards `target`, so the two must differ horizontally. Flight time
// and blast radius come from the caller, while the height is fixed at 4.
CannonBehaviour& Cannon(Engine& e, Vec3 at, Vec3 target, float interval, float flightTime, float radius) {
    GameObject& root = Root(e, "Cannon", at, target - at);
    auto& cannon = root.AddComponent<CannonBehaviour>();
    GameObject& model = e.CreateObject("Model", &root);
    model.SetLayer(Layers::Obstacle);
    Mesh(model, PrimitiveMesh::Cylinder, Vec3(0.9f, 1.6f, 0.9f), Look("Cannon", Color{0.2f, 0.2f, 0.22f, 1.0f}));
    GameObject& muzzle = e.CreateObject("Muzzle", &root);
    muzzle.SetLocalPosition(Vec3(0.0f, 1.7f, 0.0f));
    auto& flash = muzzle.AddComponent<ParticleEffect>();
    flash.playOnAwake = false;
    flash.looping = false;
    flash.emissionRate = 0.0f;
    flash.burstCount = 20;
    flash.lifetime = 0.25f;
    flash.startSpeed = 5.0f;
    flash.startColor = Color{1.0f, 0.85f, 0.4f, 1.0f};
    // The aim point is a root object of its own, not a child, so it stays at the given world
    // position however the cannon or its model turns.
    GameObject& aim = e.CreateObject("Cannon Target");
    aim.SetPosition(target);
    cannon.Muzzle = muzzle;
    cannon.Target = aim;
    cannon.Model = model;
    cannon.MuzzleFlash = flash;
    cannon.projectileTemplate = CannonBall();
    cannon.enemylayer = kSoldiers;
    cannon.explosionRadius = radius;
    cannon.height = 4.0f;
    cannon.time = flightTime;
    auto& trigger = root.AddComponent<TimedIntervalEventPlayer>();
    trigger.interval = interval;
    // Within this builder the timer is the only thing wired to make the cannon shoot.
    trigger.eventToInvoke.AddCall(root, "CannonBehaviour", "Shoot", std::nullopt, "level obstacles/cannon/timer");
    return cannon;
}

}  // namespace ObstacleTemplates
