#include "game/content/BuiltinContent.h"

#include "game/combat/Character.h"
#include "game/combat/CharacterAnimator.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/Health.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/FollowingCharacter.h"
#include "game/crowd/GroupCamera.h"
#include "game/crowd/JoystickInput.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameActionListener.h"
#include "game/flow/GameController.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelsLibrary.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/ui/InterfaceFactory.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/level_path.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"

using namespace phx;

namespace BuiltinContent {
namespace {

GameObject& Soldier(Engine& e, GameObject* parent, bool enemy) {
    GameObject& root = e.CreateObject(enemy ? "Enemy Soldier" : "Soldier", parent);
    root.SetLayer(enemy ? Layers::Enemy : Layers::Character);
    auto& character = root.AddComponent<Character>();
    character.team = enemy ? Team::Red : Team::Blue;
    auto& health = root.AddComponent<Health>();
    root.AddComponent<WarriorBehaviour>();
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
    root.AddComponent<Animator>().controller = "Soldier";
    root.AddComponent<CharacterAnimator>();
    GameObject& shield = e.CreateObject("Shield", &root);
    shield.SetLocalPosition(Vec3(0.0f, 1.0f, 0.4f));
    shield.SetActive(false);
    character.ShieldObject = shield;
    health.OnDead.AddCall(root, "Character", "OnCharacterDead", std::nullopt, "soldier template/Health/OnDead");
    return root;
}

const Template kBlueSoldier{"Soldier",
                            [](Engine& e, GameObject* parent) -> GameObject& { return Soldier(e, parent, false); }};
const Template kRedSoldier{"Enemy Soldier",
                           [](Engine& e, GameObject* parent) -> GameObject& { return Soldier(e, parent, true); }};

GameObject& ResultPanel(Engine& e, bool won) {
    GameObject& root = e.CreateObject(won ? "Level Completed Panel" : "Level Failed Panel");
    root.SetLayer(Layers::UI);
    root.AddComponent<Canvas>().sortingOrder = 10;
    auto& panel = root.AddComponent<UI_CompletedPanel>();
    GameObject& title = e.CreateObject("Title", &root);
    title.AddComponent<Text>().text = won ? "LEVEL COMPLETED" : "LEVEL FAILED";
    if (won) {
        GameObject& coins = e.CreateObject("Coins", &root);
        panel.coinsText = &coins.AddComponent<Text>();
    }
    GameObject& button = e.CreateObject("Button", &root);
    auto& b = button.AddComponent<Button>();
    b.onClick.AddCall(root, "UI_CompletedPanel", "OnButtonPressed", std::nullopt, "result panel/Button/onClick");
    GameObject& label = e.CreateObject("Label", &button);
    label.AddComponent<Text>().text = won ? "NEXT" : "RETRY";
    return root;
}

struct Assets {
    LevelsLibrary catalogue;
    InterfaceFactory panels;
    Assets() {
        catalogue.levels = {LevelData{kFirstLevel, true}};
        catalogue.LoadRepeatableLevels();
        panels.levelCompletedTemplate = {"Level Completed Panel",
                                         [](Engine& e, GameObject*) -> GameObject& { return ResultPanel(e, true); }};
        panels.levelFailedTemplate = {"Level Failed Panel",
                                      [](Engine& e, GameObject*) -> GameObject& { return ResultPanel(e, false); }};
    }
};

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

void BuildLevel0(Engine& e, Scene&) {
    const auto& points = Level0PathPoints();

    GameObject& pathObject = e.CreateObject("Level Path");
    auto& levelPath = pathObject.AddComponent<LevelPath>();
    levelPath.points = points;
    levelPath.Rebuild();

    // The track follows the smooth path, one piece every few units, wide enough for the crowd's range.
    GameObject& track = e.CreateObject("Track");
    const SmoothPath& path = levelPath.path();
    const float step = 4.0f;
    for (float s = -6.0f; s < path.length() + 6.0f; s += step) {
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
    GameObject& starter = e.CreateObject("Level Start");
    starter.AddComponent<InvokeStartEvent>();
    starter.AddComponent<RestartScene>();

    GameObject& lookAt = e.CreateObject("Look At");
    GameObject& fightCameraHolder = e.CreateObject("Fight Camera Rig");
    GameObject& fightCamera = e.CreateObject("Fight Camera", &fightCameraHolder);
    auto& groupCamera = fightCamera.AddComponent<GroupCamera>();
    groupCamera.offsetPos = Vec3(0.0f, 9.0f, -9.0f);

    GameObject& crowd = e.CreateObject("Crowd");
    crowd.SetLayer(Layers::Crowd);
    crowd.AddComponent<SpotFinder>().betweenSpace = kCrowdSpacing;
    auto& spawner = crowd.AddComponent<CharactersSpawner>();
    spawner.characterTemplate = SoldierTemplate(false);
    auto& follower = crowd.AddComponent<FollowerBehaviour>();
    follower.movementSpeed = 5.0f;
    follower.horizontalSpeed = 4.0f;
    follower.lookAt = lookAt;
    follower.FightCamera = groupCamera;
    crowd.AddComponent<JoystickInput>();

    GameObject& runningCamera = e.CreateObject("Main Camera");
    runningCamera.AddComponent<CameraPathFollower>();

    GameObject& joystick = e.CreateObject("Joystick");
    joystick.SetLayer(Layers::UI);
    joystick.AddComponent<OnScreenJoystick>();

    // An enemy squad of five standing near the end, facing the crowd.
    const float squadAt = path.length() - 12.0f;
    GameObject& squad = e.CreateObject("Enemy Squad");
    squad.SetPose(path.PointAtDistance(squadAt), LookRotation(-path.DirectionAtDistance(squadAt)));
    squad.AddComponent<SpotFinder>().betweenSpace = 0.8f;
    auto& enemySpawner = squad.AddComponent<CharactersSpawner>();
    enemySpawner.characterTemplate = SoldierTemplate(true);
    squad.AddComponent<EnemiesSpawner>().spawnsAmount = 5;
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

    GameObject& loader = e.CreateObject("Loading Scene");
    loader.AddComponent<LoadingScene>().levels = &Catalogue();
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

void Register() {
    RegisterSceneBuilder(kStartupScene, BuildStartup);
    RegisterSceneBuilder(kFirstLevel, BuildLevel0);
}

}  // namespace BuiltinContent
