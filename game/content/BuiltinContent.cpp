#include "game/content/BuiltinContent.h"

#include "game/content/GameContent.h"
#include "game/content/LevelInterface.h"
#include "game/content/ObstacleTemplates.h"

#include "game/analytics/FacebookAnalyticsController.h"
#include "game/combat/Character.h"
#include "game/combat/CharacterAnimator.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/ArrowProjectile.h"
#include "game/combat/BowDamageSource.h"
#include "game/combat/CharacterLook.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/SwitchableDamageSource.h"
#include "game/combat/SwordDamageSource.h"
#include "game/combat/TargetFinder.h"
#include "game/combat/ThreatScanner.h"
#include "game/combat/Health.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/crowd/CameraDirector.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/FollowingCharacter.h"
#include "game/crowd/GroupCamera.h"
#include "game/crowd/JoystickInput.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameActionListener.h"
#include "game/flow/GameCompletedSequence.h"
#include "game/flow/GameController.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelEnd.h"
#include "game/flow/LevelsLibrary.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/progress/GameUpgrades.h"
#include "game/ui/InterfaceFactory.h"
#include "game/ui/UI_CompletedPanel.h"
#include "game/util/AutomaticGraphicsQualityTester.h"
#include "game/util/FPS_CAP.h"
#include "game/util/Guideway.h"
#include "game/util/GuidewayWalker.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/level_path.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/render_pipeline.h"
#include "platform/ui.h"

using namespace phx;

namespace BuiltinContent {
namespace {

// A weapon's blow on the soldier: a melee source with its damage and area.
SwordDamageSource& Melee(GameObject& root, float damage, LayerMask enemies, bool area) {
    auto& source = root.AddComponent<SwordDamageSource>();
    source.damage = damage;
    source.enemyLayer = enemies;
    if (area) {
        source.isAreaOfEffect = true;
        source.areaRadius = kHammerAreaRadius;
        source.numberOfTargets = kHammerTargets;
    }
    return source;
}

// A look made of one primitive, on its own object or on a child part.
MeshRenderer& Look(GameObject& o, PrimitiveMesh mesh, Vec3 size, const char* material, Color color,
                   Vec3 center = Vec3(0.0f)) {
    auto& look = o.AddComponent<MeshRenderer>();
    look.mesh = mesh;
    look.size = size;
    look.center = center;
    look.sharedMaterial = Materials::Solid(material, color);
    return look;
}

constexpr Color kWood{0.55f, 0.38f, 0.22f, 1.0f};
constexpr Color kSteel{0.72f, 0.74f, 0.78f, 1.0f};
constexpr Color kStone{0.62f, 0.6f, 0.56f, 1.0f};

// A weapon in the right hand, hidden until the rack switches to it.
GameObject& WeaponModel(Engine& e, GameObject& root, const char* name) {
    GameObject& model = e.CreateObject(name, &root);
    model.SetLocalPosition(Vec3(0.3f, 1.0f, 0.2f));
    const std::string_view n(name);
    if (n == "Hammer") {
        Look(model, PrimitiveMesh::Cylinder, Vec3(0.08f, 0.9f, 0.08f), "Weapon Wood", kWood);
        GameObject& head = e.CreateObject("Hammer Head", &model);
        head.SetLocalPosition(Vec3(0.0f, 0.9f, 0.0f));
        Look(head, PrimitiveMesh::Box, Vec3(0.35f, 0.22f, 0.22f), "Weapon Steel", kSteel);
    } else if (n == "Spear") {
        model.SetLocalRotation(RotationFromEuler(Vec3(60.0f, 0.0f, 0.0f)));
        Look(model, PrimitiveMesh::Cylinder, Vec3(0.05f, 2.2f, 0.05f), "Weapon Wood", kWood, Vec3(0.0f, -0.6f, 0.0f));
        GameObject& tip = e.CreateObject("Spear Tip", &model);
        tip.SetLocalPosition(Vec3(0.0f, 1.65f, 0.0f));
        Look(tip, PrimitiveMesh::Sphere, Vec3(0.1f, 0.3f, 0.1f), "Weapon Steel", kSteel);
    } else if (n == "Bow") {
        Look(model, PrimitiveMesh::Box, Vec3(0.05f, 1.1f, 0.12f), "Weapon Wood", kWood);
    }
    model.SetActive(false);
    return model;
}

GameObject& ArrowObject(Engine& e, GameObject* parent) {
    GameObject& arrow = e.CreateObject("Arrow", parent);
    arrow.SetLayer(Layers::Arrow);
    arrow.AddComponent<ArrowProjectile>();
    // Along its forward axis: the way it flies.
    Look(arrow, PrimitiveMesh::Box, Vec3(0.04f, 0.04f, 0.8f), "Arrow", Color{0.35f, 0.25f, 0.15f, 1.0f});
    return arrow;
}

const Template kArrow{"Arrow", [](Engine& e, GameObject* parent) -> GameObject& { return ArrowObject(e, parent); }};

// A soldier of either team: body, agent, health, fight logic, a weapon rack with fists, hammer and
// spear (an archer's holds a bow instead), the shield and weapon models, and the template's wiring.
GameObject& Soldier(Engine& e, GameObject* parent, bool enemy, bool archer) {
    GameObject& root = e.CreateObject(archer ? "Enemy Archer" : enemy ? "Enemy Soldier" : "Soldier", parent);
    root.SetLayer(enemy ? Layers::Enemy : Layers::Character);
    const LayerMask foes = Layers::Mask(enemy ? Layers::Character : Layers::Enemy);
    auto& character = root.AddComponent<Character>();
    character.team = enemy ? Team::Red : Team::Blue;
    auto& health = root.AddComponent<Health>();
    health.maxHealth = enemy ? kEnemyHealth : kSoldierHealth;
    auto& warrior = root.AddComponent<WarriorBehaviour>();
    warrior.attackRange = archer ? SwitchableDamageSource::kBowRange : SwitchableDamageSource::kFistRange;
    root.AddComponent<TargetFinder>().enemiesLayer = foes;
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.radius = kSoldierCapsuleRadius;
    capsule.height = kSoldierHeight;
    capsule.center = Vec3(0.0f, kSoldierHeight * 0.5f, 0.0f);
    auto& body = root.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    auto& agent = root.AddComponent<NavigationAgent>();
    agent.radius = kSoldierAgentRadius;
    agent.height = kSoldierHeight;
    agent.speed = enemy ? kEnemySoldierSpeed : kSoldierSpeed;
    agent.acceleration = kSoldierAcceleration;
    root.AddComponent<CharacterBody>();
    root.AddComponent<FollowingCharacter>();
    // On the root: its clip moments reach the character and its warrior behaviour.
    auto& animator = root.AddComponent<Animator>();
    animator.controller = "Soldier";
    root.AddComponent<CharacterAnimator>();
    auto& rack = root.AddComponent<SwitchableDamageSource>();
    const float blow = enemy ? kEnemyFistDamage : kFistDamage;
    if (archer) {
        auto& bow = root.AddComponent<BowDamageSource>();
        bow.damage = kArrowDamage;
        bow.projectileTemplate = kArrow;
        GameObject& point = e.CreateObject("Shoot Point", &root);
        point.SetLocalPosition(Vec3(0.0f, 1.5f, 0.5f));
        bow.shootPoint = point;
        rack.bowDamageSource = bow;
        GameObject& model = WeaponModel(e, root, "Bow");
        model.SetActive(true);  // an archer starts with the bow its template shows
        rack.bow = model;
    } else {
        rack.hammerDamageSource = Melee(root, kHammerDamage, foes, true);
        rack.spearDamageSource = Melee(root, kSpearDamage, foes, false);
        rack.hammer = WeaponModel(e, root, "Hammer");
        rack.spear = WeaponModel(e, root, "Spear");
    }
    rack.fistDamageSource = Melee(root, blow, foes, false);
    character._damageSourceController = rack;
    auto& figure = root.AddComponent<MeshRenderer>();
    figure.mesh = PrimitiveMesh::Figure;
    figure.sharedMaterial = Materials::Solid(enemy ? "Red Soldier" : "Blue Soldier",
                                             enemy ? Color{0.86f, 0.2f, 0.18f, 1.0f} : Color{0.18f, 0.42f, 1.0f, 1.0f});
    figure.castShadow = true;
    root.AddComponent<CharacterLook>();
    GameObject& shield = e.CreateObject("Shield", &root);
    shield.SetLocalPosition(Vec3(0.0f, 1.0f, 0.4f));
    auto& shieldLook = shield.AddComponent<MeshRenderer>();
    shieldLook.size = Vec3(0.55f, 0.7f, 0.08f);
    shieldLook.sharedMaterial = Materials::Solid("Shield", Color{0.85f, 0.7f, 0.3f, 1.0f});
    shield.SetActive(false);
    character.ShieldObject = shield;
    health.OnDead.AddCall(root, "Character", "OnCharacterDead", std::nullopt, "soldier template/Health/OnDead");
    warrior.OnTargetFound.AddCall(root, "Character", "OnTargetFound", std::nullopt,
                                  "soldier template/WarriorBehaviour/OnTargetFound");
    return root;
}

const Template kBlueSoldier{
    "Soldier", [](Engine& e, GameObject* parent) -> GameObject& { return Soldier(e, parent, false, false); }};
const Template kRedSoldier{
    "Enemy Soldier", [](Engine& e, GameObject* parent) -> GameObject& { return Soldier(e, parent, true, false); }};
const Template kRedArcher{"Enemy Archer",
                          [](Engine& e, GameObject* parent) -> GameObject& { return Soldier(e, parent, true, true); }};

struct Assets {
    LevelsLibrary catalogue;
    InterfaceFactory panels;
    Assets() {
        catalogue.levels = {LevelData{kFirstLevel, true}};
        catalogue.LoadRepeatableLevels();
        panels.levelCompletedTemplate = {"Level Completed Panel", [](Engine& e, GameObject*) -> GameObject& {
                                             return LevelInterface::BuildResultPanel(e, true);
                                         }};
        panels.levelFailedTemplate = {"Level Failed Panel", [](Engine& e, GameObject*) -> GameObject& {
                                          return LevelInterface::BuildResultPanel(e, false);
                                      }};
    }
};

// What the two qualities draw: the low one at three quarters of the resolution without multisampling
// and with fewer particles.
std::shared_ptr<const GraphicsQualityRenderPipelines> RenderConfigurations() {
    static const auto assets = [] {
        auto low = std::make_shared<RenderPipelineSettings>();
        low->name = "Low";
        low->renderScale = 0.75f;
        low->msaaSamples = 1;
        low->particleBudget = 300;
        auto medium = std::make_shared<RenderPipelineSettings>();
        medium->name = "Medium";
        medium->renderScale = 1.0f;
        medium->msaaSamples = 4;
        medium->particleBudget = 2000;
        auto a = std::make_shared<GraphicsQualityRenderPipelines>();
        a->lowSettings = low;
        a->mediumSettings = medium;
        return std::shared_ptr<const GraphicsQualityRenderPipelines>(a);
    }();
    return assets;
}

Assets& TheAssets() {
    static Assets a;
    return a;
}

// A floor piece from a to b: a box collider to stand on and a walkable surface for the bake.
void TrackPiece(Engine& e, GameObject& parent, Vec3 a, Vec3 b, float width) {
    const Vec3 mid = (a + b) * 0.5f;
    const Vec3 d = b - a;
    const float len = glm::length(d);
    GameObject& piece = e.CreateObject("Track Piece", &parent);
    piece.SetLayer(Layers::Track);
    piece.SetPose(mid, LookRotation(d, kVec3Up));
    // Overlap the pieces a little so the bake leaves no seams at the joints.
    const Vec3 size(width, 0.5f, len + 0.6f);
    auto& box = piece.AddComponent<BoxCollider>();
    box.size = size;
    box.center = Vec3(0.0f, -0.25f, 0.0f);
    auto& surface = piece.AddComponent<NavigationSurface>();
    surface.size = size;
    surface.center = Vec3(0.0f, -0.25f, 0.0f);
}

// One of each obstacle. The first stretch grows and arms the crowd and thins it: double gates (×2 on
// the left, +3 on the right), a shield zone across the track, a hole at the left edge and a cannon
// whose blasts land right of the centre line. Past the first squad, a fire wall and a catapult cover
// the left half only, so a crowd kept to the right passes them.
void PlaceLevel0Obstacles(Engine& e, const SmoothPath& path) {
    using namespace ObstacleTemplates;
    auto at = [&](float s, float x) { return path.PointAtDistance(s) + Vec3(x, 0.0f, 0.0f); };
    auto ahead = [&](float s) { return path.DirectionAtDistance(s); };
    DoubleGate(e, at(12.0f, 0.0f), ahead(12.0f), {GateType::Multiplication, 2}, {GateType::Addition, 3});
    Zone(e, at(20.0f, 0.0f), ahead(20.0f), ZoneKind::Shields);
    Hole(e, at(27.0f, -5.8f), ahead(27.0f), Vec2(1.6f, 1.6f));
    Cannon(e, at(38.0f, 11.0f), at(40.5f, 0.5f), 1.0f, 1.0f, 1.0f);
    FireWall(e, at(72.0f, -3.5f), ahead(72.0f), 7.0f, 1.5f, 1.5f);
    Catapult(e, at(86.0f, -4.0f), ahead(86.0f));
}

void BuildLevel0(Engine& e, Scene&) {
    const auto& points = Level0PathPoints();

    GameObject& pathObject = e.CreateObject("Level Path");
    auto& levelPath = pathObject.AddComponent<LevelPath>();
    pathObject.AddComponent<PathRenderer>().sharedMaterial =
        Materials::Solid("Track", Color{0.66f, 0.63f, 0.58f, 1.0f});
    GameObject& sun = e.CreateObject("Directional Light");
    sun.SetRotation(RotationFromEuler(Vec3(50.0f, -30.0f, 0.0f)));
    sun.AddComponent<DirectionalLight>();
    levelPath.points = points;
    levelPath.Rebuild();

    // The track follows the smooth path, one piece every few units, wide enough for the crowd's range.
    GameObject& track = e.CreateObject("Track");
    const SmoothPath& path = levelPath.path();
    const float step = 4.0f;
    // Past the end it runs on to the castle's gate.
    for (float s = -6.0f; s < path.length() + kCastleDistance; s += step) {
        const Vec3 a =
            s < 0.0f ? path.PointAtDistance(0.0f) + path.DirectionAtDistance(0.0f) * s : path.PointAtDistance(s);
        const float s2 = s + step;
        const Vec3 b = s2 > path.length()
            ? path.PointAtDistance(path.length()) + path.DirectionAtDistance(path.length()) * (s2 - path.length())
            : path.PointAtDistance(s2);
        TrackPiece(e, track, a, b, 14.0f);
    }

    GameObject& controllerObject = e.CreateObject("Game Controller");
    controllerObject.AddComponent<CharactersContainer>();
    auto& controller = controllerObject.AddComponent<GameController>();
    controller.interfaceFactory = &Panels();
    controller.levelsLibrary = &Catalogue();
    controller.upgrades = &GameUpgrades::Builtin();
    GameObject& starter = e.CreateObject("Level Start");
    starter.AddComponent<InvokeStartEvent>();
    starter.AddComponent<RestartScene>();
    LevelInterface::Build(e, starter, GameUpgrades::Builtin());

    GameObject& lookAt = e.CreateObject("Look At");
    GameObject& fightCameraHolder = e.CreateObject("Fight Camera Rig");
    GameObject& fightCamera = e.CreateObject("Fight Camera", &fightCameraHolder);
    auto& groupCamera = fightCamera.AddComponent<GroupCamera>();
    groupCamera.offsetPos = Vec3(0.0f, 9.0f, -9.0f);
    // From its fixed side position down the track onto the fight, a little inward.
    fightCamera.SetRotation(LookRotation(Vec3(-0.3f, -1.0f, 1.0f)));

    GameObject& crowd = e.CreateObject("Crowd");
    crowd.AddComponent<SpotFinder>().betweenSpace = kCrowdSpacing;
    auto& spawner = crowd.AddComponent<CharactersSpawner>();
    spawner.characterTemplate = SoldierTemplate(false);
    auto& follower = crowd.AddComponent<FollowerBehaviour>();
    follower.movementSpeed = 5.0f;
    follower.horizontalSpeed = 4.0f;
    follower.lookAt = lookAt;
    follower.FightCamera = groupCamera;
    follower.upgrades = &GameUpgrades::Builtin();
    crowd.AddComponent<JoystickInput>();
    MakeCrowdAnchor(e, crowd);

    GameObject& runningCamera = e.CreateObject("Running Camera");
    runningCamera.AddComponent<CameraPathFollower>();

    GameObject& joystick = e.CreateObject("Joystick");
    joystick.SetLayer(Layers::UI);
    joystick.AddComponent<OnScreenJoystick>();

    // Two squads, facing the crowd: three soldiers past the bend, and before the castle an archer
    // behind two more.
    auto squad = [&](const char* name, float at, const Template& t, int amount) {
        GameObject& o = e.CreateObject(name);
        o.SetPose(path.PointAtDistance(at), LookRotation(-path.DirectionAtDistance(at)));
        o.AddComponent<SpotFinder>().betweenSpace = 0.8f;
        o.AddComponent<CharactersSpawner>().characterTemplate = t;
        o.AddComponent<EnemiesSpawner>().spawnsAmount = amount;
    };
    PlaceLevel0Obstacles(e, path);

    squad("Enemy Squad", 52.0f, SoldierTemplate(true), 3);
    squad("Castle Guard", path.length() - 14.0f, SoldierTemplate(true), 2);
    squad("Castle Archer", path.length() - 7.0f, ArcherTemplate(), 1);

    // The castle beyond the track's end: its gate, the doors that fall when the level is won, and
    // the point the crowd runs to for the finale.
    const Vec3 end = path.PointAtDistance(path.length());
    const Vec3 ahead = path.DirectionAtDistance(path.length());
    const Rotation facing = LookRotation(Vec3(ahead.x, 0.0f, ahead.z));
    GameObject& castle = e.CreateObject("Castle");
    castle.SetPose(end + ahead * kCastleDistance, facing);
    for (float side : {-1.0f, 1.0f}) {
        GameObject& wall = e.CreateObject("Castle Wall", &castle);
        wall.SetLocalPosition(Vec3(side * 4.5f, 3.0f, 0.0f));
        wall.AddComponent<BoxCollider>().size = Vec3(5.0f, 6.0f, 2.0f);
        Look(wall, PrimitiveMesh::Box, Vec3(5.0f, 6.0f, 2.0f), "Castle Stone", kStone).castShadow = true;
        GameObject& tower = e.CreateObject("Castle Tower", &castle);
        tower.SetLocalPosition(Vec3(side * 7.0f, 0.0f, 0.0f));
        Look(tower, PrimitiveMesh::Cylinder, Vec3(3.0f, 9.0f, 3.0f), "Castle Stone", kStone);
    }
    GameObject& lintel = e.CreateObject("Castle Gatehouse", &castle);
    lintel.SetLocalPosition(Vec3(0.0f, 5.0f, 0.0f));
    Look(lintel, PrimitiveMesh::Box, Vec3(4.0f, 2.0f, 2.0f), "Castle Stone", kStone);
    // Hinged at their base, on the crowd's side of the gate: they fall toward the track.
    GameObject& doors = e.CreateObject("Castle Doors", &castle);
    doors.SetLocalRotation(AngleAxis(180.0f, kVec3Up));
    doors.AddComponent<CastleDoors>();
    doors.AddComponent<CastleDoorsFall>();
    Look(doors, PrimitiveMesh::Box, Vec3(4.0f, 4.0f, 0.3f), "Castle Doors", kWood, Vec3(0.0f, 2.0f, 0.0f));
    auto& listener = castle.AddComponent<LevelCompletedListener>();
    listener.OnLevelCompleted.AddCall(doors, "CastleDoorsFall", "Fall", std::nullopt,
                                      "level-0/Castle/LevelCompletedListener");
    GameObject& target = e.CreateObject("Finale Target Point");
    target.SetPosition(end + ahead * (kCastleDistance - 2.5f));

    // The finale camera rides a short arc round the castle's gate.
    GameObject& finalePath = e.CreateObject("Finale Camera Path");
    finalePath.SetPose(end, facing);
    auto& guideway = finalePath.AddComponent<Guideway>();
    guideway.points = {Vec3(8.0f, 9.0f, -16.0f), Vec3(5.0f, 8.0f, -10.0f), Vec3(-4.0f, 8.0f, -8.0f)};
    GameObject& finaleCamera = e.CreateObject("Finale Camera");
    finaleCamera.SetPose(finalePath.TransformPoint(guideway.points.front()),
                         LookRotation(castle.position() - finalePath.TransformPoint(guideway.points.front())));
    auto& cameraBody = finaleCamera.AddComponent<RigidBody>();
    cameraBody.isKinematic = true;
    cameraBody.useGravity = false;
    auto& walker = finaleCamera.AddComponent<GuidewayWalker>();
    walker.guideway = guideway;
    walker.speed = 0.0f;
    auto& sequence = e.CreateObject("Level End").AddComponent<GameCompletedSequence>();
    sequence.cameraSpeed = 3.0f;
    sequence.cameraWalker = walker;
    sequence.charactersTargetPoint = target;

    // Last: it follows the cameras above once they have moved.
    GameObject& view = e.CreateObject("Main Camera");
    view.AddComponent<Camera>();
    auto& director = view.AddComponent<CameraDirector>();
    director.runningCamera = runningCamera;
    director.fightCamera = fightCamera;
    director.finaleCamera = finaleCamera;
}

void BuildStartup(Engine& e, Scene&) {
    GameObject& canvas = e.CreateObject("Loading Canvas");
    canvas.SetLayer(Layers::UI);
    canvas.AddComponent<Canvas>().sortingOrder = 100;
    auto& group = canvas.AddComponent<GroupOpacity>();
    GameObject& image = e.CreateObject("Fade", &canvas);
    auto& fade = image.AddComponent<Image>();
    fade.color = Color{0.08f, 0.09f, 0.12f, 0.0f};
    auto& loading = canvas.AddComponent<LoadingCanvasController>();
    loading.raycaster = group;
    loading.fadingImage = fade;
    loading.fadingTime = 0.35f;
    // On the canvas that outlives the loads, so the first run's measurement sees the level's frames.
    canvas.AddComponent<FPS_CAP>().CAP_AT = 60;
    canvas.AddComponent<AutomaticGraphicsQualityTester>().renderPipelinesAsset = RenderConfigurations();

    GameObject& loader = e.CreateObject("Loading Scene");
    loader.AddComponent<LoadingScene>().levels = &Catalogue();

    // Reports the app's start now and every return to the foreground; it keeps itself across loads.
    e.CreateObject("Social Analytics").AddComponent<FacebookAnalyticsController>();
}

}  // namespace

const std::vector<Vec3>& Level0PathPoints() {
    // 120 units: a straight run, a bend to the right and back, a ramp up, and a level finish.
    static const std::vector<Vec3> points = {
        {0.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 25.0f}, {5.0f, 0.0f, 45.0f},  {6.0f, 0.0f, 60.0f},
        {6.0f, 3.0f, 78.0f}, {4.0f, 3.0f, 96.0f}, {3.0f, 3.0f, 118.5f},
    };
    return points;
}

LevelsLibrary& Catalogue() { return TheAssets().catalogue; }
const InterfaceFactory& Panels() { return TheAssets().panels; }
const Template& SoldierTemplate(bool enemy) { return enemy ? kRedSoldier : kBlueSoldier; }
const Template& ArcherTemplate() { return kRedArcher; }
const Template& ArrowTemplate() { return kArrow; }

void MakeCrowdAnchor(Engine& e, GameObject& anchor) {
    anchor.SetLayer(Layers::Crowd);
    auto& body = anchor.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    // What gates and zones meet: the anchor itself.
    auto& sensor = anchor.AddComponent<SphereCollider>();
    sensor.isTrigger = true;
    sensor.radius = kAnchorSensorRadius;
    GameObject& scannerObject = e.CreateObject("Threat Scanner", &anchor);
    scannerObject.SetLayer(Layers::Scanner);
    auto& volume = scannerObject.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = kScannerRadius;
    auto& scanner = scannerObject.AddComponent<ThreatScanner>();
    scanner.TwoSidedFightLayer = Layers::Mask(Layers::Enemy);
    scanner.OneSidedFightLayer = Layers::Mask(Layers::Raider);
    const char* where = "crowd anchor/Threat Scanner";
    scanner.OnThreatFound_TwoSided.AddCall(anchor, "FollowerBehaviour", "Fight", std::nullopt, where);
    scanner.OnThreatFound_OneSided.AddCall(anchor, "FollowerBehaviour", "Fight_OneSided", std::nullopt, where);
    scanner.OnThreatDefeated.AddCall(anchor, "FollowerBehaviour", "StopFight", std::nullopt, where);
}

void Register() {
    GameContent::Install();
    RegisterSceneBuilder(kStartupScene, BuildStartup);
    RegisterSceneBuilder(kFirstLevel, BuildLevel0);
}

}  // namespace BuiltinContent
