/*
 * Fills in the result panel and passes its button press on to the callback. Initialize writes a
 * fixed coin number, while ShowPrize starts a count that Update carries on frame by frame. total_,
 * elapsed_ and shown_ hold that count, and total_ returns to -1 when it is finished, which makes
 * further updates return at once.
 */
#include "game/ui/UI_CompletedPanel.h"

#include "platform/content/registry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

void UI_CompletedPanel::Initialize(std::function<void()> newCallback, std::int32_t coins) {
    callback = std::move(newCallback);
    if (coins >= 0 && coinsText) coinsText->SetText(std::to_string(coins));
}

void UI_CompletedPanel::ShowPrize(std::int32_t levelPrize, std::int32_t soldiers, std::int32_t perSoldier) {
    // Summed in 64 bits because the product can exceed 32, then clamped. A prize of 200 with 36
    // soldiers at 5 gives 380; negative soldiers or rates count as 0.
    const std::int64_t whole = static_cast<std::int64_t>(levelPrize) +
        static_cast<std::int64_t>(std::max(soldiers, 0)) * std::max(perSoldier, 0);
    total_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, 0, INT32_MAX));
    elapsed_ = 0.0f;
    // No count ever equals -1, so the first update writes the text even when the value is 0.
    shown_ = -1;
    if (phx::Text* t = prizeText.get()) {
        std::string text = std::to_string(levelPrize);
        if (perSoldier > 0)
            text += " + " + std::to_string(std::max(soldiers, 0)) + " \u00d7 " + std::to_string(perSoldier);
        t->SetText(text);
    }
    // Replaces the old text right away instead of leaving it up until the next frame.
    Update();
}

void UI_CompletedPanel::ShowProgress(float progress) {
    // NaN and the infinities show as 0, because clamp would let NaN through to the rounding below.
    const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    if (phx::Image* i = progressImage.get()) i->SetFillAmount(p);
    if (phx::Text* t = progressText.get()) t->SetText(std::to_string(std::lround(p * 100.0f)) + "%");
}

void UI_CompletedPanel::Update() {
    if (total_ < 0) return;
    elapsed_ += engine().clock().deltaTime;
    // A duration of zero or less shows the whole prize at once.
    const float f = countUpSeconds > 0.0f ? std::min(elapsed_ / countUpSeconds, 1.0f) : 1.0f;
    // Eased out: fast at first, settling on the whole prize.
    const float eased = 1.0f - (1.0f - f) * (1.0f - f);
    // Halfway through, f = 0.5 gives eased = 0.75, so a prize of 380 already reads 285. At f = 1
    // the value is exactly total_.
    const auto value = static_cast<std::int32_t>(std::lround(static_cast<double>(total_) * eased));
    if (value != shown_) {
        shown_ = value;
        if (phx::Text* t = coinsText.get()) t->SetText(std::to_string(value));
    }
    if (f >= 1.0f) total_ = -1;
}

void UI_CompletedPanel::OnButtonPressed() {
    if (callback) {
        auto run = callback;  // the callback may replace the panel's own (a new level load)
        run();
    }
}

PHX_REGISTER_COMPONENT(UI_CompletedPanel, [](auto& t) {
    t.Field("coinsText", &UI_CompletedPanel::coinsText);
    t.Field("prizeText", &UI_CompletedPanel::prizeText);
    t.Field("progressImage", &UI_CompletedPanel::progressImage);
    t.Field("progressText", &UI_CompletedPanel::progressText);
    t.Field("countUpSeconds", &UI_CompletedPanel::countUpSeconds);
    t.Operation("OnButtonPressed", &UI_CompletedPanel::OnButtonPressed);
});
