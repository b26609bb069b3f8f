// The copies are made inside one build of their own, and each copy's UI_Upgrade is told its upgrade
// before that build ends, so that the copies' creation moments and first frame see it.

#include "game/progress/UpgradeButtons.h"

#include "game/progress/GameUpgrades.h"
#include "game/progress/UI_Upgrade.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/ui/ui.h"

PHX_REGISTER_COMPONENT(UpgradeButtons, [](auto& t) {
    t.Field("upgrades", &UpgradeButtons::upgrades);
    t.Field("buttonTemplate", &UpgradeButtons::buttonTemplate);
});

std::string UpgradeButtons::ButtonName(std::string_view title) {
    std::string name;
    bool wordStart = true;
    for (char c : title) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            wordStart = true;
            continue;
        }
        // The separator is written only when the next word begins, so leading, trailing and
        // repeated blanks leave no trace: "  bonus   COINS " gives "Bonus Coins".
        if (wordStart && !name.empty()) name += ' ';
        // Only ASCII letters change case; other bytes pass through as they are, so multi-byte
        // UTF-8 characters stay intact.
        name += wordStart ? (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c)
                          : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        wordStart = false;
    }
    return name;
}

void UpgradeButtons::OnCreate() {
    if (!upgrades || !buttonTemplate) return;
    const std::size_t n = upgrades->upgrades.size();
    engine().Build([&] {
        for (std::size_t i = 0; i < n; ++i) {
            const std::shared_ptr<const Upgrade>& upgrade = upgrades->upgrades[i];
            // A null entry gets no button but still counts in `n` and `i`, so its place in the row
            // stays empty.
            if (!upgrade) continue;
            phx::GameObject& button = engine().Instantiate(buttonTemplate, &gameObject());
            const std::string name = ButtonName(upgrade->title);
            button.SetName(name.empty() ? upgrade->id : name);
            if (phx::RectLayout* layout = button.GetComponent<phx::RectLayout>()) {
                // Spreads the positions evenly from 0 to 1: three upgrades get 0, 0.5 and 1. The
                // case of a single one avoids dividing zero by zero.
                const float x = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
                // Using the same fraction for anchors and pivot lines up the copy's left edge with
                // the parent's at 0 and its right edge at 1, so the outer buttons do not stick
                // out.
                layout->anchorMin.x = layout->anchorMax.x = layout->pivot.x = x;
            }
            if (UI_Upgrade* ui = button.GetComponent<UI_Upgrade>())
                ui->upgrade = upgrade;
            else
                phx::log::Error("the upgrade button template \"" + buttonTemplate.name + "\" has no UI_Upgrade");
        }
    });
}
