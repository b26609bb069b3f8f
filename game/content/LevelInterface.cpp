// Placement notes: the upper third of the screen carries only texts that let presses through, so a
// bare tap (which lands there) never presses a button by accident; the buttons sit in the middle and
// lower part, where the joystick would start, and the interface takes their presses from it.

#include "game/content/LevelInterface.h"

#include "game/flow/GameActionListener.h"
#include "game/flow/Layers.h"
#include "game/progress/GameUpgrades.h"
#include "game/progress/UI_Upgrade.h"
#include "game/ui/BackAction.h"
#include "game/ui/CanvasScalerMatchToAspectRation.h"
#include "game/ui/HudPanels.h"
#include "game/ui/UI_CompletedPanel.h"
#include "game/ui/UI_GameMenu.h"
#include "game/ui/UI_MainMenu.h"
#include "game/ui/UI_SolidersCount.h"
#include "game/ui/UI_Tutorial.h"
#include "platform/ui.h"

using namespace phx;

namespace LevelInterface {
namespace {

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kInk{0.12f, 0.13f, 0.18f, 1.0f};
const Color kGold{1.0f, 0.78f, 0.18f, 1.0f};
const Color kBlue{0.22f, 0.48f, 0.95f, 1.0f};
const Color kGreen{0.25f, 0.72f, 0.35f, 1.0f};
// The one translucent colour here: black at 45% lets what lies beneath show through, both behind
// the progress bar and as the full-screen shades.
const Color kShade{0.0f, 0.0f, 0.0f, 0.45f};
const Color kPanel{0.97f, 0.96f, 0.92f, 1.0f};

// The root of one canvas. Orders in use are HUD 1, game menu 2, main menu 3, tutorial 4 and result
// panels 10, a larger one lying over a smaller. They share one reference resolution, so positions
// on different canvases can be compared directly.
GameObject& Overlay(Engine& e, const char* name, int order) {
    GameObject& root = e.CreateObject(name);
    root.SetLayer(Layers::UI);
    root.AddComponent<Canvas>().sortingOrder = order;
    root.AddComponent<CanvasScaler>().referenceResolution = kReferenceResolution;
    root.AddComponent<CanvasScalerMatchToAspectRation>();
    return root;
}

// The anchor is a fraction of the parent, with y counted down from the top, and the same point of
// the box is placed there before the offset moves it. So in the 110 tall Level Panel a 40 tall
// caption at y 0 and a 70 tall number at y 1 fill the height exactly, and boxes anchored at the
// bottom or right take negative offsets to move inwards.
GameObject& Box(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size) {
    GameObject& o = e.CreateObject(name, &parent);
    o.SetLayer(Layers::UI);
    o.AddComponent<RectLayout>().Place(anchor, offset, size);
    return o;
}

// The text gets its own child stretched over the parent, so the alignment works within the
// parent's box and two labels can share one box. The returned Text is what the interface
// components keep as their reference.
Text& Label(Engine& e, GameObject& parent, const char* name, std::string text, float fontSize, Color color,
            TextAlignment alignment = TextAlignment::MiddleCenter) {
    GameObject& o = e.CreateObject(name, &parent);
    o.SetLayer(Layers::UI);
    o.AddComponent<RectLayout>().Stretch();
    Text& t = o.AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = alignment;
    return t;
}

// Adds the image to the object itself, not to a child. Pass true only where a press should be
// caught: a button, or a surface meant to shield what is beneath it.
Image& Fill(GameObject& o, Color color, bool takesPresses) {
    Image& i = o.AddComponent<Image>();
    i.color = color;
    i.raycastTarget = takesPresses;
    return i;
}

void BuildHud(Engine& e) {
    GameObject& hud = Overlay(e, "HUD", 1);
    GameObject& level = Box(e, hud, "Level Panel", {0.5f, 0.0f}, {0.0f, 40.0f}, {360.0f, 110.0f});
    GameObject& caption = Box(e, level, "Level Caption", {0.5f, 0.0f}, {0.0f, 0.0f}, {360.0f, 40.0f});
    Label(e, caption, "Text", "LEVEL", 34.0f, kWhite);
    GameObject& number = Box(e, level, "Level Number", {0.5f, 1.0f}, {0.0f, 0.0f}, {360.0f, 70.0f});
    level.AddComponent<UI_LevelPanel>().levelText = Label(e, number, "Text", "1", 68.0f, kWhite);

    // The icon stays put and the number grows to its right, towards the screen's edge.
    GameObject& coins = Box(e, hud, "Coins", {1.0f, 0.0f}, {-30.0f, 40.0f}, {280.0f, 80.0f});
    Fill(Box(e, coins, "Coin Icon", {0.0f, 0.5f}, {0.0f, 0.0f}, {64.0f, 64.0f}), kGold, false);
    // The icon's 64, a gap of 20 and the number's 196 add up to the box's 280.
    GameObject& amount = Box(e, coins, "Coins Amount", {0.0f, 0.5f}, {84.0f, 0.0f}, {196.0f, 80.0f});
    coins.AddComponent<UI_CoinsCounter>().amountText =
        Label(e, amount, "Text", "0", 56.0f, kWhite, TextAlignment::MiddleLeft);
}

void BuildGameMenu(Engine& e) {
    GameObject& menu = Overlay(e, "Game Menu", 2);
    menu.AddComponent<GroupOpacity>();
    menu.AddComponent<UI_GameMenu>();

    // Placed to clear the HUD's canvas: the level panel covers 40 to 150 from the top, this bar
    // 170 to 206 and the soldier count 230 to 320.
    GameObject& progress = Box(e, menu, "Progress Panel", {0.5f, 0.0f}, {0.0f, 170.0f}, {640.0f, 36.0f});
    GameObject& back = e.CreateObject("Progress Back", &progress);
    back.AddComponent<RectLayout>().Stretch();
    Fill(back, kShade, false);
    GameObject& bar = e.CreateObject("Progress Fill", &progress);
    // The inset of 5 on each side leaves a 630 by 26 bar with the darker back showing as a frame
    // around it.
    bar.AddComponent<RectLayout>().Stretch(5.0f);
    Image& fill = Fill(bar, kGreen, false);
    // A filled image shows only the share given by fillAmount, so the bar starts empty.
    fill.filled = true;
    fill.fillAmount = 0.0f;
    progress.AddComponent<UI_ProgressPanel>().progressImage = fill;

    GameObject& count = Box(e, menu, "Soldiers Count", {0.5f, 0.0f}, {0.0f, 230.0f}, {240.0f, 90.0f});
    count.AddComponent<GroupOpacity>();
    Fill(Box(e, count, "Soldier Icon", {0.0f, 0.5f}, {10.0f, 0.0f}, {56.0f, 56.0f}), kBlue, false);
    // Anchored to the right edge, the number spans 70 to 230 of the 240 wide box, just clear of
    // the icon, which ends at 66.
    GameObject& amount = Box(e, count, "Soldiers Amount", {1.0f, 0.5f}, {-10.0f, 0.0f}, {160.0f, 90.0f});
    count.AddComponent<UI_SolidersCount>().amountText =
        Label(e, amount, "Text", "0", 64.0f, kWhite, TextAlignment::MiddleLeft);
}

// Builds one upgrade's card and hands its parts to the UI_Upgrade on the same root. The upgrade
// must not be null, as its title is read here. Down the 300 tall card the title takes 16 to 106,
// the icon 112 to 184, the level 190 to 234 and the price 234 to 288, so a taller part needs its
// neighbours moved.
GameObject& UpgradeButton(Engine& e, GameObject& row, const char* name, float anchorX,
                          const std::shared_ptr<const Upgrade>& upgrade) {
    GameObject& root = Box(e, row, name, {anchorX, 0.5f}, {0.0f, 0.0f}, {420.0f, 300.0f});
    Fill(root, kPanel, true);
    Button& button = root.AddComponent<Button>();
    auto& ui = root.AddComponent<UI_Upgrade>();
    ui.upgrade = upgrade;
    ui.upgradeButton = button;
    ui.upgradeNameText = Label(e, Box(e, root, "Title", {0.5f, 0.0f}, {0.0f, 16.0f}, {400.0f, 90.0f}), "Text",
                               upgrade->title, 36.0f, kInk);
    GameObject& icon = Box(e, root, "Icon", {0.5f, 0.0f}, {0.0f, 112.0f}, {72.0f, 72.0f});
    ui.upgradeIcon = Fill(icon, kBlue, false);
    GameObject& level = Box(e, root, "Level", {0.5f, 0.0f}, {0.0f, 190.0f}, {400.0f, 44.0f});
    // Caption and number share one box, aligned to opposite sides.
    Label(e, level, "Caption", "LEVEL", 30.0f, kInk, TextAlignment::MiddleLeft);
    ui.upgradeLevelText = Label(e, level, "Text", "1", 36.0f, kInk, TextAlignment::MiddleRight);
    GameObject& price = Box(e, root, "Price", {0.5f, 1.0f}, {0.0f, -12.0f}, {400.0f, 54.0f});
    Fill(Box(e, price, "Coin Icon", {0.0f, 0.5f}, {0.0f, 0.0f}, {44.0f, 44.0f}), kGold, false);
    ui.priceText = Label(e, price, "Text", "0", 44.0f, kInk, TextAlignment::MiddleRight);
    // The call names its component and operation as text, so renaming either in UI_Upgrade must be
    // repeated here; the compiler won't notice a mismatch. The same holds for the other AddCall
    // lines.
    button.onClick.AddCall(root.ref(), "UI_Upgrade", "Upgrade", std::nullopt, std::string("main menu/") + name);
    return root;
}

// Returns the menu's root because the tutorial wires its start event to the UI_MainMenu on it.
GameObject& BuildMainMenu(Engine& e, GameObject& levelStart, const GameUpgrades& upgrades) {
    GameObject& menu = Overlay(e, "Main Menu", 3);
    menu.AddComponent<GroupOpacity>();
    auto& ui = menu.AddComponent<UI_MainMenu>();

    GameObject& logo = Box(e, menu, "Logo", {0.5f, 0.0f}, {0.0f, 330.0f}, {960.0f, 220.0f});
    Label(e, logo, "Text", "PHALANX", 150.0f, kWhite);

    GameObject& play = Box(e, menu, "Tap To Play", {0.5f, 0.5f}, {0.0f, 120.0f}, {620.0f, 150.0f});
    Fill(play, kGreen, true);
    Button& button = play.AddComponent<Button>();
    button.onClick.AddCall(levelStart.ref(), "InvokeStartEvent", "Invoke", std::nullopt, "main menu/Tap To Play");
    Label(e, play, "Label", "TAP TO PLAY", 64.0f, kWhite);

    // The row's 900 holds two 420 wide buttons at its ends with 60 between them.
    GameObject& row = Box(e, menu, "Upgrades", {0.5f, 1.0f}, {0.0f, -110.0f}, {900.0f, 300.0f});
    const char* names[] = {"Crowd Size", "Level Prize"};
    const std::size_t n = upgrades.upgrades.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Spreads the buttons evenly from the left end to the right: two land at 0 and 1, three at
        // 0, 0.5 and 1. A single one is centred, which also avoids dividing zero by zero.
        const float x = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        const std::string& id = upgrades.upgrades[i]->id;
        // The two known upgrades get the names input files tap them by; another one goes by its
        // id. These are object names, while the title on the card comes from the upgrade itself.
        const char* name = id == GameUpgrades::kStartingSize ? names[0]
            : id == GameUpgrades::kPrize                     ? names[1]
                                                             : id.c_str();
        UpgradeButton(e, row, name, x, upgrades.upgrades[i]);
    }
    ui.logo = logo;
    ui.tapToPlay = play;
    ui.upgrades = row;
    return menu;
}

void BuildTutorial(Engine& e, GameObject& mainMenu) {
    GameObject& tutorial = Overlay(e, "Tutorial", 4);
    GameObject& shade = e.CreateObject("Shade", &tutorial);
    shade.AddComponent<RectLayout>().Stretch();
    Fill(shade, kShade, false);  // the tutorial hears every press itself; nothing beneath is blocked
    Label(e, Box(e, tutorial, "Hint", {0.5f, 0.5f}, {0.0f, 200.0f}, {1000.0f, 200.0f}), "Text",
          "DRAG LEFT AND RIGHT\nTO STEER YOUR CROWD", 60.0f, kWhite);
    Label(e, Box(e, tutorial, "Tap", {0.5f, 0.5f}, {0.0f, 420.0f}, {800.0f, 100.0f}), "Text", "TAP TO START", 48.0f,
          kGold);
    auto& ui = tutorial.AddComponent<UI_Tutorial>();
    // The prompt bounces from the first frame on.
    ui.OnStartEvent.AddCall(mainMenu.ref(), "UI_MainMenu", "BounceTapToPlayButton", std::nullopt,
                            "tutorial/OnStartEvent");
}

}  // namespace

// The main menu must be built before the tutorial, whose start event calls into it. The engine
// must be inside a build when this runs, as LevelInterfaceBuilder arranges.
void Build(Engine& e, GameObject& levelStart, const GameUpgrades& upgrades) {
    BuildHud(e);
    BuildGameMenu(e);
    GameObject& menu = BuildMainMenu(e, levelStart, upgrades);
    BuildTutorial(e, menu);
}

// Both outcomes share the component and its wiring. The component isn't handed `won`: only the
// names, texts, button colour and the coins row differ, and on a lost level coinsText stays unset.
GameObject& BuildResultPanel(Engine& e, bool won) {
    GameObject& root = Overlay(e, won ? "Level Completed Panel" : "Level Failed Panel", 10);
    auto& panel = root.AddComponent<UI_CompletedPanel>();
    GameObject& shade = e.CreateObject("Shade", &root);
    shade.AddComponent<RectLayout>().Stretch();
    Fill(shade, kShade, true);  // the game beneath takes no presses while the panel is up
    GameObject& window = Box(e, root, "Window", {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 720.0f});
    // The window catches presses too, so one that misses the button stops here.
    Fill(window, kPanel, true);
    Label(e, Box(e, window, "Title", {0.5f, 0.0f}, {0.0f, 60.0f}, {800.0f, 140.0f}), "Text",
          won ? "LEVEL COMPLETED" : "LEVEL FAILED", 80.0f, kInk);
    if (won) {
        // Only the won panel has this row. It covers 260 to 370 of the window's 720, between the
        // title, which ends at 200, and the button, which starts at 510.
        GameObject& coins = Box(e, window, "Coins", {0.5f, 0.0f}, {0.0f, 260.0f}, {420.0f, 110.0f});
        Fill(Box(e, coins, "Coin Icon", {0.0f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f}), kGold, false);
        GameObject& amount = Box(e, coins, "Coins Amount", {1.0f, 0.5f}, {0.0f, 0.0f}, {300.0f, 110.0f});
        panel.coinsText = Label(e, amount, "Text", "0", 88.0f, kInk, TextAlignment::MiddleLeft);
    }
    // This is the object's name, not its caption: the button shows NEXT or RETRY, but input files
    // find it as Next or Retry.
    const char* label = won ? "Next" : "Retry";
    GameObject& button = Box(e, window, label, {0.5f, 1.0f}, {0.0f, -60.0f}, {520.0f, 150.0f});
    Fill(button, won ? kGreen : kBlue, true);
    auto& b = button.AddComponent<Button>();
    b.onClick.AddCall(root.ref(), "UI_CompletedPanel", "OnButtonPressed", std::nullopt, "result panel/Button/onClick");
    Label(e, button, "Label", won ? "NEXT" : "RETRY", 64.0f, kWhite);
    // Back on a result panel does what its one button does.
    root.AddComponent<BackActionListener>().onBackAction.AddCall(root.ref(), "UI_CompletedPanel", "OnButtonPressed",
                                                                 std::nullopt, "result panel/onBackAction");
    return root;
}

}  // namespace LevelInterface
