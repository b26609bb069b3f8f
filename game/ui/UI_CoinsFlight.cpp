/*
 * Flies a fixed pool of coin pictures to a target from a single start time. OnCreate builds the
 * pool hidden, PrizePaid leads to Fly, which merely stamps the time, and Update works out every
 * coin's place, size and landing from the clock. A coin therefore needs no state of its own.
 * landed_ holds how many landings were already announced, and a negative start_ means that nothing
 * is flying.
 */
#include "game/ui/UI_CoinsFlight.h"

// Each coin's place is worked out in canvas units every frame: from the middle of this object's
// rectangle to the middle of the target's, along a quadratic curve whose control point lies above the
// straight line, so the coins arc rather than slide.

#include "game/ui/Feedback.h"
#include "platform/animation/tween.h"
#include "platform/content/registry.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(UI_CoinsFlight, [](auto& t) {
    t.Field("target", &UI_CoinsFlight::target);
    t.Field("coins", &UI_CoinsFlight::coins);
    t.Field("stagger", &UI_CoinsFlight::stagger);
    t.Field("flightSeconds", &UI_CoinsFlight::flightSeconds);
    t.Field("coinSize", &UI_CoinsFlight::coinSize);
    t.Field("color", &UI_CoinsFlight::color);
    t.Field("rimColor", &UI_CoinsFlight::rimColor);
    t.Operation("Fly", &UI_CoinsFlight::Fly);
});

void UI_CoinsFlight::OnCreate() {
    // The pool is sized once, between 0 and 64; changing coins later has no effect.
    const int n = std::clamp(coins, 0, 64);
    coins_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        phx::GameObject& coin = engine().CreateObject("Coin", &gameObject());
        coin.SetLayer(gameObject().layer());
        auto& rect = coin.AddComponent<phx::RectLayout>();
        // Both anchors sit at the parent's minimum corner, which is why Update measures its points
        // from own.min.
        rect.anchorMin = rect.anchorMax = phx::Vec2(0.0f);
        rect.size = phx::Vec2(coinSize);
        auto& image = coin.AddComponent<phx::Image>();
        image.color = rimColor;
        image.raycastTarget = false;
        image.cornerRadius = coinSize * 0.5f;
        // A lighter face inside the rim, as the counter's own coin.
        phx::GameObject& face = engine().CreateObject("Coin Face", &coin);
        face.SetLayer(gameObject().layer());
        face.AddComponent<phx::RectLayout>().Stretch(coinSize * 0.11f);
        auto& faceImage = face.AddComponent<phx::Image>();
        faceImage.color = color;
        faceImage.raycastTarget = false;
        // The radius matches the inset: 0.5 - 0.11 = 0.39 of the coin's size, half the face's
        // width, which keeps the face round.
        faceImage.cornerRadius = coinSize * 0.39f;
        coin.SetActive(false);
        coins_.push_back(coin);
    }
}

void UI_CoinsFlight::OnEnable() { Feedback::PrizePaid.Subscribe(this, &UI_CoinsFlight::Fly); }
void UI_CoinsFlight::OnDisable() { Feedback::PrizePaid.Unsubscribe(this, &UI_CoinsFlight::Fly); }

// The amount is ignored, since the number of coins is fixed. A prize paid during a flight starts
// that flight over.
void UI_CoinsFlight::Fly(int) {
    start_ = engine().clock().time;
    landed_ = 0;
}

void UI_CoinsFlight::Update() {
    if (!flying()) return;
    const phx::InputSystem* input = phx::Input::system();
    const phx::Vec2 screen = input ? input->screenSize() : phx::Vec2(1080.0f, 1920.0f);
    const phx::UiRect own = phx::UiLayout::CanvasRect(gameObject(), screen);
    const phx::GameObject* t = target.get();
    const phx::Vec2 from = own.center() - own.min;
    // Without a target the coins head for this object's own minimum corner.
    const phx::Vec2 to = (t ? phx::UiLayout::CanvasRect(*t, screen).center() : own.min) - own.min;
    // The curve rises half as far as its control point: on a height of 1920 the point is lifted
    // 672 units and the middle of the path 336.
    const phx::Vec2 control = (from + to) * 0.5f - phx::Vec2(0.0f, 0.35f * own.size().y);
    const double now = engine().clock().time;
    int landed = 0, done = 0;
    for (std::size_t i = 0; i < coins_.size(); ++i) {
        phx::GameObject* coin = coins_[i].get();
        if (!coin) continue;
        // With the default timings coin 3 leaves at 0.18 s and lands at 0.88 s, and the last of 12
        // lands at 1.36 s. Below 0 the coin has not left yet.
        const float u = static_cast<float>((now - start_ - static_cast<double>(i) * stagger) / flightSeconds);
        if (u < 0.0f) continue;
        if (u >= 1.0f) {
            coin->SetActive(false);
            ++landed;
            ++done;
            continue;
        }
        coin->SetActive(true);
        // Eases both ends, so a coin starts and arrives slowly.
        const float v = u * u * (3.0f - 2.0f * u);
        const phx::Vec2 p = from * (1 - v) * (1 - v) + control * 2.0f * v * (1 - v) + to * v * v;
        if (auto* rect = coin->GetComponent<phx::RectLayout>()) rect->position = p;
        // The size swells to 1.4 at about u = 0.36, is back to 1 by u = 0.71, and shrinks from u =
        // 0.8 to 0.5 at the landing.
        const float s =
            1.0f + 0.4f * std::sin(3.14159265f * std::min(1.0f, u * 1.4f)) - 0.5f * std::max(0.0f, u - 0.8f) / 0.2f;
        coin->SetLocalScale(phx::Vec3(s, s, 1.0f));
    }
    // A long frame can land several coins at once. Going from 2 landed to 5 raises 2, 3 and 4, so
    // no number is skipped.
    for (int i = landed_; i < landed; ++i)
        if (Feedback::CoinLanded.HasSubscribers()) Feedback::CoinLanded.Raise(i);
    if (landed > landed_ && t) {
        phx::GameObject& icon = *target.get();
        // Coins land 0.06 s apart by default while the punch lasts 0.12 s. The running punch is
        // stopped and the scale reset first, or the icon would start from a swollen size and keep
        // it.
        phx::Tweens::Kill(icon);
        icon.SetLocalScale(phx::Vec3(1.0f));
        phx::Tweens::Scale(icon, 1.3f, 0.06f).SetLoops(2, phx::LoopType::Yoyo);
    }
    landed_ = landed;
    // An empty pool matches at once, so its flight ends in the first update.
    if (done == static_cast<int>(coins_.size())) start_ = -1.0;
}
