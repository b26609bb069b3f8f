// The level interface's template files build the same overlays as the code the game uses today:
// the same objects by name and layer, laid out in the same places, with every designer-set field
// equal (references leading to the matching object), the same wiring, and upgrade buttons for the
// same upgrades as the code's own list.

#include "game/combat/Character.h"
#include "game/content/LevelInterface.h"
#include "game/flow/GameActionListener.h"
#include "game/progress/GameUpgrades.h"
#include "game/progress/UI_Upgrade.h"
#include "platform/content.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "platform/wired.h"
#include "support/level_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace phx;

namespace {

const Vec2 kScreen{1170.0f, 2532.0f};  // not the reference shape, so the scaler's choice shows

// Only the file has it: the code lays the upgrade buttons out itself.
bool FileOnly(const Component& c) { return c.TypeName() == "UpgradeButtons"; }

class InterfaceFilesTest : public test::LevelFixture {
protected:
    // Pairs the code's objects with the file's, by place in the tree.
    void Pair(const GameObject& code, const GameObject& file, const std::string& where) {
        const std::string at = where + "/" + code.name();
        EXPECT_EQ(file.name(), code.name()) << at;
        EXPECT_EQ(file.layer(), code.layer()) << at;
        EXPECT_EQ(file.tag(), code.tag()) << at;
        EXPECT_EQ(file.activeSelf(), code.activeSelf()) << at;
        EXPECT_EQ(UiLayout::ScreenRect(file, kScreen), UiLayout::ScreenRect(code, kScreen)) << at;
        pairs[&code] = &file;
        places[&code] = at;
        ASSERT_EQ(file.childCount(), code.childCount()) << at;
        for (std::size_t i = 0; i < code.childCount(); ++i) Pair(*code.child(i), *file.child(i), at);
    }

    const GameObject* Match(const GameObject* code) const {
        auto it = pairs.find(code);
        return it == pairs.end() ? nullptr : it->second;
    }

    void ExpectSameValue(const Value& code, const Value& file, const std::string& at) {
        if (const ObjectRef* o = std::get_if<ObjectRef>(&code)) {
            const ObjectRef* f = std::get_if<ObjectRef>(&file);
            ASSERT_NE(f, nullptr) << at;
            EXPECT_EQ(f->get(), Match(o->get())) << at;
        } else if (const ComponentHandle* c = std::get_if<ComponentHandle>(&code)) {
            const ComponentHandle* f = std::get_if<ComponentHandle>(&file);
            ASSERT_NE(f, nullptr) << at;
            ASSERT_EQ(static_cast<bool>(f->get()), static_cast<bool>(c->get())) << at;
            if (!c->get()) return;
            EXPECT_EQ(&f->get()->gameObject(), Match(&c->get()->gameObject())) << at;
            EXPECT_EQ(std::string(f->get()->TypeName()), c->get()->TypeName()) << at;
        } else {
            EXPECT_EQ(file, code) << at << ": " << DescribeValue(file) << " against " << DescribeValue(code);
        }
    }

    void ExpectSameCalls(const WiredEventBase& code, const WiredEventBase& file, const std::string& at) {
        ASSERT_EQ(file.callCount(), code.callCount()) << at;
        for (std::size_t i = 0; i < code.callCount(); ++i) {
            const WiredCall& c = code.calls()[i];
            const WiredCall& f = file.calls()[i];
            EXPECT_EQ(f.target.get(), Match(c.target.get())) << at << " call " << i;
            EXPECT_EQ(f.componentType, c.componentType) << at << " call " << i;
            EXPECT_EQ(f.operation, c.operation) << at << " call " << i;
        }
    }

    void ExpectSameComponents(const GameObject& code, const GameObject& file) {
        const std::string& at = places[&code];
        std::vector<const Component*> fileComponents;
        for (const auto& c : file.components())
            if (!FileOnly(*c)) fileComponents.push_back(c);
        ASSERT_EQ(fileComponents.size(), code.components().size()) << at;
        for (std::size_t i = 0; i < fileComponents.size(); ++i) {
            const Component& c = *code.components()[i];
            const Component& f = *fileComponents[i];
            const std::string where = at + " " + std::string(c.TypeName());
            ASSERT_EQ(std::string(f.TypeName()), c.TypeName()) << at << " component " << i;
            EXPECT_EQ(f.enabled(), c.enabled()) << where;
            const TypeInfo* type = Registry::Get().Find(c.TypeName());
            ASSERT_NE(type, nullptr) << where;
            for (const FieldInfo& field : type->fields)
                if (field.get) ExpectSameValue(field.get(c), field.get(f), where + "." + field.name);
        }
        if (const Button* b = code.GetComponent<Button>())
            ExpectSameCalls(b->onClick, file.GetComponent<Button>()->onClick, at + " onClick");
        if (const UI_Upgrade* u = code.GetComponent<UI_Upgrade>()) {
            const UI_Upgrade* f = file.GetComponent<UI_Upgrade>();
            ASSERT_TRUE(u->upgrade && f->upgrade) << at;
            EXPECT_EQ(f->upgrade->id, u->upgrade->id) << at;
        }
        for (std::size_t i = 0; i < code.childCount(); ++i) ExpectSameComponents(*code.child(i), *file.child(i));
    }

    std::map<const GameObject*, const GameObject*> pairs;
    std::map<const GameObject*, std::string> places;
};

void ExpectSameRule(const IncrementableVariable& file, const IncrementableVariable& code, const std::string& at) {
    EXPECT_EQ(file.baseValue, code.baseValue) << at;
    EXPECT_EQ(file.incrementValue, code.incrementValue) << at;
}

}  // namespace

TEST_F(InterfaceFilesTest, TheUpgradesAssetHoldsTheCodesUpgrades) {
    const GameUpgrades& code = GameUpgrades::Builtin();
    const GameUpgrades& file = Content::LoadAsset<GameUpgrades>("assets/upgrades");
    ASSERT_EQ(file.upgrades.size(), code.upgrades.size());
    for (std::size_t i = 0; i < code.upgrades.size(); ++i) {
        const Upgrade& c = *code.upgrades[i];
        const Upgrade& f = *file.upgrades[i];
        EXPECT_EQ(f.id, c.id);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.icon.active, c.icon.active);
        EXPECT_EQ(f.icon.inactive, c.icon.inactive);
        ExpectSameRule(f.upgrade, c.upgrade, c.id + " upgrade");
        ExpectSameRule(f.price, c.price, c.id + " price");
    }
}

TEST_F(InterfaceFilesTest, TheTemplateBuildsTheSameOverlaysAsTheCode) {
    GameObject* codeStart = nullptr;
    std::vector<GameObject*> codeOverlays;
    engine.Build([&] {
        codeStart = &engine.CreateObject("Level Start");
        codeStart->AddComponent<InvokeStartEvent>();
        LevelInterface::Build(engine, *codeStart, GameUpgrades::Builtin());
    });
    for (Canvas* c : engine.FindAll<Canvas>()) codeOverlays.push_back(&c->gameObject());
    GameObject& file = engine.Instantiate(Content::LoadTemplate("templates/level-interface"));
    engine.StepFrames(1);  // the upgrade buttons show their upgrades from their first frame on

    ASSERT_EQ(file.childCount(), codeOverlays.size());
    pairs[codeStart] = &file;
    places[codeStart] = "Level Start";
    EXPECT_EQ(file.name(), "Level Start");
    for (std::size_t i = 0; i < codeOverlays.size(); ++i) Pair(*codeOverlays[i], *file.child(i), "");
    // The level start's own components, then each overlay's.
    ASSERT_EQ(file.components().size(), codeStart->components().size());
    EXPECT_EQ(std::string(file.components()[0]->TypeName()), "InvokeStartEvent");
    for (GameObject* o : codeOverlays) ExpectSameComponents(*o, *pairs[o]);
}
