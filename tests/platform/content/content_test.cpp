// Content files: every kind of field read from a scene, templates read once and copied, every fault
// named by file, line, column and JSON pointer, and a scene with faults leaving the running one alone.

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/content/wired.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace phx;

namespace {

// The values leave a gap, so a number in a file can be told apart from a valid one: 5 is read as
// Blue, while 7 is a fault.
enum class Colour : std::int32_t { Red = 0, Green = 1, Blue = 5 };
PHX_REGISTER_ENUM(Colour, {{"Red", Colour::Red}, {"Green", Colour::Green}, {"Blue", Colour::Blue}});

// A plain record, read both as a single field of Probe and as the elements of a list in Book. A
// key left out of the file keeps the default here, so {"text": "a"} has count 0.
struct Note {
    std::string text;
    int count = 0;
};
PHX_REGISTER_RECORD(Note, [](auto& t) {
    t.Field("text", &Note::text);
    t.Field("count", &Note::count);
});

// An asset, read from its own file and shared by whoever names it. The opened flag is not
// registered as a field, so a true value shows that Open ran and not that the file set it.
struct Book {
    std::vector<Note> notes;
    Template page;
    bool opened = false;
    void Open() { opened = true; }
};
PHX_REGISTER_ASSET(Book, [](auto& t) {
    t.Field("notes", &Book::notes);
    t.Field("page", &Book::page);
    // Open is called once the asset has been read, which gives the type a moment to prepare
    // itself.
    t.Loaded(&Book::Open);
});

// Carries a field of each kind the tests read, with defaults that differ from most values in
// kScene, so that a skipped field shows up as a wrong value.
class Probe : public Component {
public:
    float speed = 1.0f;
    int count = 0;
    bool loud = false;
    std::string label;
    Colour colour = Colour::Red;
    Vec3 offset{0.0f};
    Color tint{1, 1, 1, 1};
    Rotation turn = IdentityRotation();
    std::vector<Vec3> points;
    std::vector<Colour> palette;
    // The three ways a file points at objects: a reference to an object, a reference to a
    // component found on the named object, and a template to make copies from. The first two are
    // given as paths in the scene, the third as a content path.
    ObjectRef other;
    Ref<Probe> peer;
    Template copy;
    // Points at the shared asset that LoadAsset returns for the same path; the component does not
    // own it.
    const Book* book = nullptr;
    std::uint32_t mask = 0;
    Note note;
    WiredEvent<> fired;
    // Counters that the two operations change. They are left out of the registration, so a file
    // cannot set them.
    int pings = 0, added = 0;
    void Ping() { ++pings; }
    void Add(int n) { added += n; }
};
// The strings are the keys used in the files. The order matters as well: the fault messages list
// the names in this order ("speed, count," and "Ping, Add"), and the tests below compare that
// text.
PHX_REGISTER_COMPONENT(Probe, [](auto& t) {
    t.Field("speed", &Probe::speed);
    t.Field("count", &Probe::count);
    t.Field("loud", &Probe::loud);
    t.Field("label", &Probe::label);
    t.Field("colour", &Probe::colour);
    t.Field("offset", &Probe::offset);
    t.Field("tint", &Probe::tint);
    t.Field("turn", &Probe::turn);
    t.Field("points", &Probe::points);
    t.Field("palette", &Probe::palette);
    t.Field("other", &Probe::other);
    t.Field("peer", &Probe::peer);
    t.Field("copy", &Probe::copy);
    t.Field("book", &Probe::book);
    // The member is a plain integer, so it needs this call of its own to be read as a list of
    // layer names. Each layer sets the bit of its number: Player 8 and Foe 9 give 256 + 512 = 768.
    t.LayerMaskField("mask", &Probe::mask);
    t.Field("note", &Probe::note);
    t.Field("fired", &Probe::fired);
    t.Operation("Ping", &Probe::Ping);
    // Add takes an int, so a wired call to it needs an "argument" that is a whole number; "two" is
    // reported as a fault.
    t.Operation("Add", &Probe::Add);
});

// Gives each test an empty content folder of its own and fixed layer names. The content root is
// shared by the whole process, so it is pointed at the folder for the length of the test and set
// back afterwards.
class ContentFiles : public ::testing::Test {
protected:
    ContentFiles() {
        Content::SetRoot(dir.path());
        // The expected layer numbers and the list in the "unknown layer" message come from this
        // table.
        Content::SetLayerNames({{"Default", 0}, {"Ground", 6}, {"Player", 8}, {"Foe", 9}});
        Content::InstallSceneSource();
    }
    // The body runs before dir is destroyed, so the root no longer names the temporary folder by
    // the time that member goes.
    ~ContentFiles() override { Content::SetRoot(PHALANX_CONTENT_DIR); }

    // Writes the text to a .json file under the content root, making the folders on the way, and
    // replaces a file already there. The path is given without its extension, as content paths
    // are; the full file name is returned for Content::Check.
    std::string Write(const std::string& path, const std::string& text) {
        const std::string file = dir.path() + "/" + path + ".json";
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when Write returns.
        std::ofstream(file) << text;
        return file;
    }

    test::TempDataDir dir;
};

// Both paths are relative to the copy: "." is the object holding the component, "/" the root of
// the copy. Neither may lead back to the template or to the top of the scene, which the test
// checks on two copies.
const char* kPage = R"({"template": {"name": "Page", "layer": "Player",
  "components": [{"type": "Probe", "count": 2, "peer": ".", "fired": [{"target": "/", "component": "Probe", "operation": "Ping"}]}],
  "children": [{"name": "Corner", "position": [1, 0, 0], "components": [{"type": "Probe", "label": "corner"}]}]}})";

// First names Second and Inner before they are written, so references have to wait until the
// objects exist. In "overrides" a key is a component type, with the path of a child in front where
// needed: "Probe" is the one on the root, "Corner/Probe" the one on the child.
const char* kScene = R"({"scene": [
  {"name": "First", "tag": "Player", "layer": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [{"type": "Probe", "speed": 2.5, "count": -3, "loud": true, "label": "hi", "colour": "Blue",
     "offset": [0, 1, 0], "tint": [0.5, 0.25, 0], "turn": [0, 180, 0], "points": [[0, 0, 0], [0, 0, 10]],
     "palette": ["Green", 5], "other": "/Second/Inner", "peer": "/Second", "copy": "templates/page",
     "book": "assets/book", "mask": ["Player", "Foe"], "note": {"text": "n", "count": 4},
     "fired": [{"target": "/Second", "component": "Probe", "operation": "Add", "argument": 3},
               {"target": ".", "component": "Probe", "operation": "Ping"}]}]},
  {"name": "Second", "active": false, "components": [{"type": "Probe", "enabled": false}],
   "children": [{"name": "Inner"}]},
  {"name": "Copy", "template": "templates/page", "position": [0, 0, 5],
   "overrides": {"Probe": {"count": 9}, "Corner/Probe": {"label": "changed", "other": "/First"}}}
]})";

TEST_F(ContentFiles, ASceneFileSetsEveryKindOfField) {
    Write("templates/page", kPage);
    Write("assets/book",
          R"({"asset": "Book", "notes": [{"text": "a"}, {"text": "b", "count": 2}], "page": "templates/page"})");
    Write("scenes/all", kScene);
    Engine engine;
    engine.LoadSceneNow("scenes/all");

    GameObject* first = engine.FindObject("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), "Player");
    EXPECT_EQ(first->layer(), 6);
    EXPECT_EQ(first->localPosition(), Vec3(1, 2, 3));
    // Rotations are written in degrees: 90 about y turns forward onto +x, and the 180 of "turn"
    // further down makes its z -1.
    EXPECT_NEAR(first->forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(first->localScale(), Vec3(2, 2, 2));
    const Probe& p = *first->GetComponent<Probe>();
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.count, -3);
    EXPECT_TRUE(p.loud);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.colour, Colour::Blue);
    EXPECT_EQ(p.offset, Vec3(0, 1, 0));
    EXPECT_EQ(p.tint.g, 0.25f);
    // The file gives three numbers for the tint, so alpha stays at 1.
    EXPECT_EQ(p.tint.a, 1.0f);
    EXPECT_NEAR((p.turn * kVec3Forward).z, -1.0f, 1e-5f);
    EXPECT_EQ(p.points, (std::vector<Vec3>{{0, 0, 0}, {0, 0, 10}}));
    // The palette mixes a name and a number; both ways of writing an enum value are accepted in
    // one list.
    EXPECT_EQ(p.palette, (std::vector<Colour>{Colour::Green, Colour::Blue}));
    EXPECT_EQ(p.mask, (1u << 8) | (1u << 9));
    EXPECT_EQ(p.note.text, "n");
    EXPECT_EQ(p.note.count, 4);

    // References reach objects written later, and inactive ones.
    GameObject* second = nullptr;
    // Walks the objects and compares names, which reaches Second although it is inactive.
    engine.ForEachObject([&](GameObject& o) {
        if (o.name() == "Second") second = &o;
    });
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(p.other.get(), second->FindChild("Inner"));
    ASSERT_TRUE(p.peer);
    EXPECT_EQ(&p.peer->gameObject(), second);
    // "enabled" is a key of the component entry itself and not one of Probe's registered fields.
    EXPECT_FALSE(p.peer->enabled());

    // The asset is read once, with its loaded moment; its template is the scene's.
    ASSERT_NE(p.book, nullptr);
    EXPECT_TRUE(p.book->opened);
    ASSERT_EQ(p.book->notes.size(), 2u);
    EXPECT_EQ(p.book->notes[1].count, 2);
    // Comparing addresses shows that a second load returns the object already read rather than an
    // equal one. For templates, the path with and without ".json" has to lead to the same entry.
    EXPECT_EQ(&Content::LoadAsset<Book>("assets/book"), p.book);
    EXPECT_EQ(&Content::LoadTemplate("templates/page"), &Content::LoadTemplate("templates/page.json"));

    // The copy has the template's fields, then the overrides; "/" in the template is the copy's root.
    GameObject* copy = engine.FindObject("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->layer(), 8);
    // The template says 2 and the override 9, so overrides have to be applied after the template's
    // own fields.
    EXPECT_EQ(copy->GetComponent<Probe>()->count, 9);
    EXPECT_EQ(copy->GetComponent<Probe>()->peer.get(), copy->GetComponent<Probe>());
    const Probe& corner = *copy->FindChild("Corner")->GetComponent<Probe>();
    EXPECT_EQ(corner.label, "changed");
    // A path in an override starts from the scene, not from the copy: "/First" is the object
    // outside it.
    EXPECT_EQ(corner.other.get(), first);

    // Wired calls, with and without a constant; the template's wiring lands on each copy.
    first->GetComponent<Probe>()->fired.Invoke();
    // The call arrives although Second is inactive and its Probe is disabled.
    EXPECT_EQ(second->GetComponent<Probe>()->added, 3);
    EXPECT_EQ(p.pings, 1);
    // This copy is made by code from the field's template, not by the scene. Its wired "/" has to
    // mean its own root, so the ping must not reach the copy the scene made.
    GameObject& another = engine.Instantiate(p.copy);
    EXPECT_NE(&another, copy);
    another.GetComponent<Probe>()->fired.Invoke();
    EXPECT_EQ(another.GetComponent<Probe>()->pings, 1);
    EXPECT_EQ(copy->GetComponent<Probe>()->pings, 0);
}

TEST_F(ContentFiles, EveryFaultNamesTheFileTheLineAndThePlace) {
    // Two templates that include each other as children; the third below names itself through a
    // field instead. Both kinds of loop have to be reported as faults rather than followed without
    // end.
    Write("templates/loop-a", R"({"template": {"name": "A", "children": [{"template": "templates/loop-b"}]}})");
    Write("templates/loop-b", R"({"template": {"name": "B", "children": [{"template": "templates/loop-a"}]}})");
    Write("templates/self",
          R"({"template": {"name": "S", "components": [{"type": "Probe", "copy": "templates/self"}]}})");
    // Line and column count from 1. The pointer is the JSON pointer of the faulty place, and an
    // empty one stands for the whole document.
    struct Case {
        const char* name;
        const char* text;
        int line, column;
        const char* pointer;
        const char* message;  // a part of it
    };
    // A fault in a key is placed at the key and a fault in a value at the value: "sped" follows
    // twelve spaces, so its column is 13, while "fast" is found at column 55, where the value
    // begins. Changing the text of a case moves these numbers. The loop cases have their faults in
    // the template files, so their line and column are not compared.
    const Case cases[] = {
        {"unknown field", R"({"scene": [{"components": [{"type": "Probe",
            "sped": 2}]}]})",
         2, 13, "/scene/0/components/0/sped", "Probe has no field 'sped' (expected one of: speed, count,"},
        {"wrong type", R"({"scene": [{"components": [{"type": "Probe", "speed": "fast"}]}]})", 1, 55,
         "/scene/0/components/0/speed", "expected a number, found \"fast\""},
        {"enum out of range", R"({"scene": [{"components": [{"type": "Probe", "colour": 7}]}]})", 1, 56,
         "/scene/0/components/0/colour", "expected one of Red, Green, Blue (Colour), found 7"},
        {"enum name unknown", R"({"scene": [{"components": [{"type": "Probe", "palette": ["Red", "Pink"]}]}]})", 1, 65,
         "/scene/0/components/0/palette/1", "expected one of Red, Green, Blue (Colour), found \"Pink\""},
        {"unknown component type", R"({"scene": [{"components": [{"type": "Prob"}]}]})", 1, 37,
         "/scene/0/components/0/type", "there is no component type 'Prob'"},
        {"unknown operation", R"({"scene": [{"name": "X", "components": [{"type": "Probe",
           "fired": [{"target": ".", "component": "Probe", "operation": "Pong"}]}]}]})",
         2, 73, "/scene/0/components/0/fired/0/operation",
         "Probe has no operation 'Pong' (expected one of: Ping, Add)"},
        {"operation argument of the wrong type", R"({"scene": [{"components": [{"type": "Probe",
           "fired": [{"target": ".", "component": "Probe", "operation": "Add", "argument": "two"}]}]}]})",
         2, 92, "/scene/0/components/0/fired/0/argument", "expected a whole number"},
        {"path that leads nowhere", R"({"scene": [{"name": "A", "children": [{"name": "B"}]},
           {"components": [{"type": "Probe", "other": "/A/C"}]}]})",
         2, 55, "/scene/1/components/0/other",
         "the path \"/A/C\" leads nowhere: no object named 'C' under 'A' (there are: B)"},
        {"path above the top", R"({"scene": [{"components": [{"type": "Probe", "other": "../.."}]}]})", 1, 55,
         "/scene/0/components/0/other", "leads above the top of the scene"},
        {"template that includes itself", R"({"scene": [{"template": "templates/loop-a"}]})", 1, 1,
         "/template/children/0/template", "includes itself (templates/loop-a → templates/loop-b → templates/loop-a)"},
        {"template field that copies itself", R"({"scene": [{"template": "templates/self"}]})", 1, 1,
         "/template/components/0/copy", "the template \"templates/self\" includes itself"},
        {"missing template", R"({"scene": [{"template": "templates/none"}]})", 1, 25, "/scene/0/template",
         "there is no file"},
        {"template outside the content folder", R"({"scene": [{"template": "templates/../../secret"}]})", 1, 25,
         "/scene/0/template", "leaves the content folder"},
        {"duplicate key", R"({"scene": [{"name": "A",
            "name": "B"}]})",
         2, 13, "/scene/0/name", "not JSON: the key \"name\" appears twice (first at line 1, column 13)"},
        {"non-finite number", R"({"scene": [{"position": [0, 1e400, 0]}]})", 1, 29, "/scene/0/position/1",
         "not JSON: the number 1e400 is too large (not finite)"},
        {"truncated file", R"({"scene": [{"name": "A", "components": [)", 1, 41, "/scene/0/components/0",
         "not JSON: expected a value, found the end of the text"},
        {"not JSON", "scene:\n  - name: A\n", 1, 1, "", "not JSON: expected a value, found 's'"},
        {"unknown object key", R"({"scene": [{"nmae": "A"}]})", 1, 13, "/scene/0/nmae",
         "an object has no key 'nmae' (expected one of: name,"},
        {"unknown layer", R"({"scene": [{"layer": "Sky"}]})", 1, 22, "/scene/0/layer",
         "expected a layer name (one of Default, Ground, Player, Foe), found \"Sky\""},
        {"no component of the field's type",
         R"({"scene": [{"name": "Bare"}, {"components": [{"type": "Probe", "peer": "/Bare"}]}]})", 1, 72,
         "/scene/1/components/0/peer", "expected an object with a Probe, but 'Bare' has none"},
        {"asset of another type", R"({"scene": [{"components": [{"type": "Probe", "book": "templates/page"}]}]})", 1,
         54, "/scene/0/components/0/book",
         "expected the content path of a Book asset, but \"templates/page\": expected an asset file"},
        {"controller condition on an unknown parameter",
         R"({"asset": "AnimatorController", "name": "Door", "parameters": [{"name": "Open", "kind": "Trigger"}], "clips": [{"name": "Idle", "length": 1, "loop": true}], "states": [{"name": "Idle", "clip": "Idle"}], "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "Opne", "mode": "If"}]}]})",
         1, 280, "/transitions/0/conditions/0/parameter", "parameter 'Opne' does not exist"},
        {"controller condition with an unknown mode",
         R"({"asset": "AnimatorController", "name": "Door", "parameters": [{"name": "Open", "kind": "Trigger"}], "clips": [{"name": "Idle", "length": 1, "loop": true}], "states": [{"name": "Idle", "clip": "Idle"}], "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "Open", "mode": "Whenever"}]}]})",
         1, 296, "/transitions/0/conditions/0/mode", "expected one of If, IfNot, Greater, Less, Equals, NotEqual"},
        {"controller moment past the end of its clip",
         R"({"asset": "AnimatorController", "name": "Door", "clips": [{"name": "Swing", "length": 0.5, "moments": [{"time": 0.8, "operation": "Slam"}]}], "states": [{"name": "Swing", "clip": "Swing"}]})",
         1, 113, "/clips/0/moments/0/time", "moment 0 'Slam' lies outside the clip (time 0.8 of 0.5)"},
        {"controller moment on an unknown component type",
         R"({"asset": "AnimatorController", "name": "Door", "clips": [{"name": "Swing", "length": 0.5, "moments": [{"time": 0.2, "operation": "Ping", "component": "Prob"}]}], "states": [{"name": "Swing", "clip": "Swing"}]})",
         1, 152, "/clips/0/moments/0/component", "there is no component type 'Prob'"},
        {"controller state playing an unknown clip",
         R"({"asset": "AnimatorController", "name": "Door", "clips": [{"name": "Idle", "length": 1, "loop": true}], "states": [{"name": "Idle", "clip": "Idel"}]})",
         1, 141, "/states/0/clip", "plays clip 'Idel', which does not exist"},
        {"controller state at speed 0",
         R"({"asset": "AnimatorController", "name": "Door", "clips": [{"name": "Idle", "length": 1, "loop": true}], "states": [{"name": "Idle", "clip": "Idle", "speed": 0}]})",
         1, 158, "/states/0/speed", "expected a number from 0.01 to 100 (the limit), found 0"},
        {"controller transition from nowhere",
         R"({"asset": "AnimatorController", "name": "Door", "clips": [{"name": "Idle", "length": 1, "loop": true}], "states": [{"name": "Idle", "clip": "Idle"}], "transitions": [{"to": "Idle", "exitTime": 1}]})",
         1, 167, "/transitions/0", "a transition needs \"from\" (a state) or \"anyState\": true"},
        {"controller with a faulty file named by a template",
         R"({"scene": [{"components": [{"type": "Animator", "controller": "bad/controller state playing an unknown clip"}]}]})",
         1, 141, "/states/0/clip", "plays clip 'Idel', which does not exist"},  // in the controller's file
        {"not a scene, template or asset", R"({"level": []})", 1, 1, "", "expected an object with the key \"scene\""},
    };
    // The case that names a template where a Book is expected needs this file to exist, or it
    // would meet a different fault.
    Write("templates/page", kPage);
    Engine engine;
    // The cases run in order and their files stay in the folder. The one that names a faulty
    // controller through a scene reads the file an earlier case wrote, so it has to come after
    // that case.
    for (const Case& c : cases) {
        // The name of the case is also its file name, spaces included.
        const std::string file = Write(std::string("bad/") + c.name, c.text);
        const std::vector<ContentIssue> issues = Content::Check(file);
        ASSERT_FALSE(issues.empty()) << c.name;
        // The fault asked for is among them, at its place; every issue names the file.
        bool found = false;
        for (const ContentIssue& i : issues) {
            EXPECT_FALSE(i.file.empty()) << c.name;
            // One mistake may give further issues, so those with another message are passed over;
            // it is enough that the expected one is there and in its place.
            if (i.message.find(c.message) == std::string::npos) continue;
            found = true;
            EXPECT_EQ(i.pointer, c.pointer) << c.name << ": " << i.ToString();
            // The place is compared for files written by this loop. Faults inside the looping
            // templates are checked by pointer and message alone.
            if (i.file.find("bad/") != std::string::npos) {
                EXPECT_EQ(i.line, c.line) << c.name << ": " << i.ToString();
                EXPECT_EQ(i.column, c.column) << c.name << ": " << i.ToString();
            }
        }
        // On failure, this prints the issues that were found in place of the expected one.
        EXPECT_TRUE(found) << c.name << ": " << ContentError(issues).what();
    }
}

TEST_F(ContentFiles, OneCheckGivesEveryFaultOfAFile) {
    const std::string file = Write("bad/many", R"({"scene": [
      {"components": [{"type": "Probe", "speed": true, "count": 1.5}, {"type": "Nope"}]},
      {"layer": "Sky", "children": [{"nmae": 1}]}]})");
    Engine engine;
    const std::vector<ContentIssue> issues = Content::Check(file);
    std::vector<std::string> pointers;
    for (const ContentIssue& i : issues) pointers.push_back(i.pointer);
    // The order is checked too. Faults in the objects and component types come first, through the
    // whole file, and the field values after them: speed and count are last although they are
    // written first. A check that stopped at its first fault would return one entry.
    EXPECT_EQ(pointers,
              (std::vector<std::string>{"/scene/0/components/1/type", "/scene/1/layer", "/scene/1/children/0/nmae",
                                        "/scene/0/components/0/speed", "/scene/0/components/0/count"}));
    // The first issue is the unknown component type, and its text begins the place with file and
    // line.
    EXPECT_NE(issues[0].ToString().find("bad/many.json:2:"), std::string::npos) << issues[0].ToString();
}

TEST_F(ContentFiles, ASceneWithFaultsLeavesTheRunningSceneAsItWas) {
    Write("scenes/good", R"({"scene": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})");
    Write("scenes/bad",
          R"({"scene": [{"name": "Newcomer"}, {"components": [{"type": "Probe", "other": "/Nobody"}]}]})");
    Engine engine;
    engine.LoadSceneNow("scenes/good");
    GameObject* keeper = engine.FindObject("Keeper");
    ASSERT_NE(keeper, nullptr);
    // This reference turns false once its object is destroyed, so it can be tested after a scene
    // change, when the raw pointer could no longer be used.
    const ObjectRef kept = *keeper;

    try {
        engine.LoadSceneNow("scenes/bad");
        ADD_FAILURE() << "a scene with a fault loaded";
    } catch (const ContentError& e) {
        // ASSERT rather than EXPECT, because the next line reads the first issue.
        ASSERT_EQ(e.issues().size(), 1u);
        EXPECT_EQ(e.issues()[0].pointer, "/scene/1/components/0/other");
    }
    log::LogCapture log;
    // Unlike LoadSceneNow above, this way of loading does not throw at the caller. The fault ends
    // up in the log as an error while the frames go on.
    engine.LoadScene("scenes/bad");
    engine.StepFrames(2);
    EXPECT_TRUE(log.Contains(log::Level::Error, "bad.json:1:"));
    EXPECT_TRUE(kept);
    EXPECT_EQ(engine.activeScene()->name(), "scenes/good");
    // Newcomer has no fault of its own. It must be missing all the same, because a scene is taken
    // whole or not at all.
    EXPECT_EQ(engine.FindObject("Newcomer"), nullptr);
    // No half-loaded scene may stay behind beside the running one.
    EXPECT_EQ(engine.scenes().size(), 1u);

    // A good scene still replaces it, and the old objects are gone before the new ones are created.
    Write("scenes/next", R"({"scene": [{"name": "Next", "components": [{"type": "Probe"}]}]})");
    engine.LoadScene("scenes/next");
    engine.StepFrames(1);
    EXPECT_FALSE(kept);
    EXPECT_NE(engine.FindObject("Next"), nullptr);
}

}  // namespace

TEST_F(ContentFiles, APathWithADotDotPartIsNoSceneEvenWhenTheFileExists) {
    Write("scenes/inside", R"({"scene": [{"name": "A"}]})");
    EXPECT_TRUE(Content::HasScene("scenes/inside"));
    // This path would lead back to the file that was just found. It is refused for containing
    // "..", whether or not it stays inside the content folder.
    EXPECT_FALSE(Content::HasScene("scenes/../scenes/inside"));
    EXPECT_FALSE(Content::HasScene(".."));
}
