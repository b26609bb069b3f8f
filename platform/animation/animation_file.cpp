// Animation controllers as content files: the readers of a controller's parts, the controller
// compiled as soon as its file is read (so a fault is a content error at its place), and the
// Animator's fields. See animation.h; content/FORMAT.md describes the file.

#include "platform/animation/animation.h"

#include "platform/content/field_kind.h"
#include "platform/content/json.h"
#include "platform/content/registry.h"

namespace phx {

// These texts are what a file may write as a parameter's "kind". The parameter reader below needs
// the result before it can tell how to read "default".
PHX_REGISTER_ENUM(AnimatorParameterType,
                  {{"Float", AnimatorParameterType::Float},
                   {"Int", AnimatorParameterType::Int},
                   {"Bool", AnimatorParameterType::Bool},
                   {"Trigger", AnimatorParameterType::Trigger}});
PHX_REGISTER_ENUM(AnimatorConditionMode,
                  {{"If", AnimatorConditionMode::If},
                   {"IfNot", AnimatorConditionMode::IfNot},
                   {"Greater", AnimatorConditionMode::Greater},
                   {"Less", AnimatorConditionMode::Less},
                   {"Equals", AnimatorConditionMode::Equals},
                   {"NotEqual", AnimatorConditionMode::NotEqual}});

// "component" is taken here as it is written. Whether such a component type exists is tested
// later, in the controller's own check, which can build the full path to the moment.
PHX_REGISTER_RECORD(AnimatorMoment, [](auto& t) {
    t.Field("time", &AnimatorMoment::time);
    t.Field("operation", &AnimatorMoment::operation);
    t.Field("component", &AnimatorMoment::component);
});
PHX_REGISTER_RECORD(AnimatorClip, [](auto& t) {
    t.Field("name", &AnimatorClip::name);
    t.Field("length", &AnimatorClip::length);
    t.Field("loop", &AnimatorClip::loop);
    t.Field("moments", &AnimatorClip::moments);
});
PHX_REGISTER_RECORD(AnimatorState, [](auto& t) {
    t.Field("name", &AnimatorState::name);
    t.Field("clip", &AnimatorState::clip);
    t.Field("speed", &AnimatorState::speed, {0.01, 100});  // a state at speed 0 never reaches its exit nor its moments
});
PHX_REGISTER_RECORD(AnimatorCondition, [](auto& t) {
    t.Field("parameter", &AnimatorCondition::parameter);
    t.Field("mode", &AnimatorCondition::mode);
    t.Field("threshold", &AnimatorCondition::threshold);
});

namespace {

// Reports a key that the reader does not handle. It returns false in every case, so a caller can
// assign the result straight to its `ok`.
bool UnknownKey(ContentContext& ctx, const JsonMember& m, const std::string& pointer, const char* what,
                const char* keys) {
    // An error takes its place from a JsonValue, but a member's key is plain text with a line and
    // column beside it. A temporary value carries that place, so the error points at the
    // misspelled key and not at the value after it.
    JsonValue key = JsonValue::String(m.key);
    key.SetPlace(m.keyLine, m.keyColumn);
    ctx.Error(key, pointer, std::string(what) + " has no key '" + m.key + "' (expected one of: " + keys + ")");
    return false;
}

// The deepest value of `root` that a pointer below it reaches, and that value's own pointer.
const JsonValue& Reach(const JsonValue& root, const std::string& base, const std::string& place, std::string& reached) {
    const JsonValue* at = &root;
    reached = base;
    // Starts past the leading slash. For "/clips/2" the first part runs from 1 to 6 ("clips"), the
    // second from 7 to 8 ("2"), and start then becomes 9, beyond the size of 8, which ends the
    // loop. An empty place skips the loop and gives the root itself.
    std::size_t start = 1;
    while (start <= place.size() && !place.empty()) {
        const std::size_t end = std::min(place.find('/', start), place.size());
        const std::string part = place.substr(start, end - start);
        const JsonValue* next = nullptr;
        if (at->IsObject()) {
            next = at->Find(part);
        } else if (at->IsArray() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos) {
            // Only a part made wholly of digits gets here: std::stoul would throw on "name" and
            // would read "2x" as 2.
            const std::size_t i = std::stoul(part);
            if (i < at->items().size()) next = &at->items()[i];
        }
        // A place may name a key that the file left out. For "/states/1/clip" with no "clip" in
        // that state, the walk ends at the state's object and `reached` is the base plus
        // "/states/1", so the error still has a real line to point at.
        if (!next) break;
        at = next;
        reached += "/" + part;
        start = end + 1;
    }
    return *at;
}

// A pointer to an inherited member has the base class in its type, even when it is named through
// the derived class. The cast turns it into a member pointer of the asset type, the type that the
// registration below describes.
template <class M>
M AnimatorControllerAsset::*Own(M AnimatorController::*member) {
    return static_cast<M AnimatorControllerAsset::*>(member);
}

}  // namespace

std::string FieldKind<AnimatorParameter>::Expected() {
    return "a parameter: {\"name\": text, \"kind\": Float, Int, Bool or Trigger, \"default\": its value}";
}

// Reads "kind" ahead of the other keys because it decides the type of "default", so {"default": 3,
// "kind": "Int"} works in either order. `out` is written only when everything was read without a
// fault. A missing "name" or "default" is no error here: the parameter keeps its initial value.
bool FieldKind<AnimatorParameter>::Read(const JsonValue& v, AnimatorParameter& out, ContentContext& ctx,
                                        const std::string& p) {
    if (!v.IsObject()) return detail::Mismatch(ctx, v, p, Expected());
    AnimatorParameter r;
    const JsonValue* kind = v.Find("kind");
    if (!kind) {
        ctx.Error(v, p, "a parameter needs a \"kind\" (Float, Int, Bool or Trigger)");
        return false;
    }
    // Stops at once on a bad kind, since the switch below would otherwise read "default" as a type
    // the file never chose.
    if (!FieldKind<AnimatorParameterType>::Read(*kind, r.type, ctx, JsonPointer(p, "kind"))) return false;
    bool ok = true;
    for (const JsonMember& m : v.members()) {
        const std::string mp = JsonPointer(p, m.key);
        if (m.key == "name") {
            // The read stands to the left of `&& ok`, so it runs even after an earlier key has
            // failed, and one load reports the faults of several keys. Swapping the two sides
            // would hide the later ones.
            ok = FieldKind<std::string>::Read(m.value, r.name, ctx, mp) && ok;
        } else if (m.key == "default") {
            switch (r.type) {
            case AnimatorParameterType::Float:
                ok = FieldKind<float>::Read(m.value, r.defaultFloat, ctx, mp) && ok;
                break;
            case AnimatorParameterType::Int:
                ok = FieldKind<int>::Read(m.value, r.defaultInt, ctx, mp) && ok;
                break;
            case AnimatorParameterType::Bool:
                ok = FieldKind<bool>::Read(m.value, r.defaultBool, ctx, mp) && ok;
                break;
            case AnimatorParameterType::Trigger:
                ctx.Error(m.value, mp, "a trigger has no default: it starts unset");
                ok = false;
                break;
            }
        } else if (m.key != "kind") {
            ok = UnknownKey(ctx, m, mp, "a parameter", "name, kind, default");
        }
    }
    if (ok) out = std::move(r);
    return ok;
}

std::string FieldKind<AnimatorTransition>::Expected() {
    return "a transition: {\"from\": state, or \"anyState\": true, \"to\": state, \"conditions\": [...], "
           "\"exitTime\": number}";
}

bool FieldKind<AnimatorTransition>::Read(const JsonValue& v, AnimatorTransition& out, ContentContext& ctx,
                                         const std::string& p) {
    if (!v.IsObject()) return detail::Mismatch(ctx, v, p, Expected());
    AnimatorTransition r;
    // hasFrom and hasTo record that the key is present, while anyState holds the value read.
    // Writing "anyState": false therefore counts the same as leaving it out.
    bool ok = true, anyState = false, hasFrom = false, hasTo = false;
    for (const JsonMember& m : v.members()) {
        const std::string mp = JsonPointer(p, m.key);
        if (m.key == "from") {
            hasFrom = true;
            ok = FieldKind<std::string>::Read(m.value, r.from, ctx, mp) && ok;
            // The test of `ok` keeps a "from" that failed to read, and so may still be empty, from
            // being reported a second time.
            if (ok && r.from.empty()) {
                ctx.Error(m.value, mp, "expected the name of a state, found \"\"");
                ok = false;
            }
        } else if (m.key == "anyState") {
            ok = FieldKind<bool>::Read(m.value, anyState, ctx, mp) && ok;
        } else if (m.key == "to") {
            hasTo = true;
            ok = FieldKind<std::string>::Read(m.value, r.to, ctx, mp) && ok;
        } else if (m.key == "conditions") {
            ok = FieldKind<std::vector<AnimatorCondition>>::Read(m.value, r.conditions, ctx, mp) && ok;
        } else if (m.key == "exitTime") {
            // Set by the key's presence, so an "exitTime" of 0 stays distinct from having no exit
            // time.
            r.hasExitTime = true;
            ok = FieldKind<float>::Read(m.value, r.exitTime, ctx, mp) && ok;
        } else if (m.key == "canTransitionToSelf") {
            ok = FieldKind<bool>::Read(m.value, r.canTransitionToSelf, ctx, mp) && ok;
        } else {
            ok =
                UnknownKey(ctx, m, mp, "a transition", "from, anyState, to, conditions, exitTime, canTransitionToSelf");
        }
    }
    // The checks below rely on the values read. After a failed read they could report a conflict
    // that the file does not contain.
    if (!ok) return false;
    // Where it starts is said, never left out: a forgotten "from" must not fire from every state.
    if (hasFrom == anyState) {
        // Equal flags cover both faults: true and true is a transition with two origins, false and
        // false one with none. A "from" beside "anyState": false passes.
        ctx.Error(v, p,
                  hasFrom ? "a transition has either \"from\" or \"anyState\": true, not both"
                          : "a transition needs \"from\" (a state) or \"anyState\": true");
        return false;
    }
    if (!hasTo) {
        ctx.Error(v, p, "a transition needs \"to\" (a state)");
        return false;
    }
    out = std::move(r);
    return true;
}

// {"asset": "AnimatorController", "name": ..., "parameters": [...], ...}
static const RecordRegistration<AnimatorControllerAsset> kControllerFile{
    "AnimatorController", true, [](auto& t) {
        t.Field("name", Own(&AnimatorController::name));
        t.Field("parameters", Own(&AnimatorController::parameters));
        t.Field("clips", Own(&AnimatorController::clips));
        t.Field("states", Own(&AnimatorController::states));
        t.Field("defaultState", Own(&AnimatorController::defaultState));
        t.Field("transitions", Own(&AnimatorController::transitions));
        // Works on the fields already filled in, from the cheapest test to the full compilation,
        // and ends at the first fault found.
        t.Check([](AnimatorControllerAsset& c, const JsonValue& v, ContentContext& ctx, const std::string& p) {
            if (c.name.empty()) {
                ctx.Error(v, p, "an animator controller needs a \"name\"");
                return false;
            }
            // Every type has registered by the time a file is read: a type nobody knows is a misspelling.
            for (std::size_t i = 0; i < c.clips.size(); ++i)
                for (std::size_t k = 0; k < c.clips[i].moments.size(); ++k) {
                    const std::string& type = c.clips[i].moments[k].component;
                    if (type.empty() || Registry::Get().Find(type)) continue;
                    std::string reached;
                    // The path is relative to the controller's value; Reach puts `p` in front of
                    // it. The third moment of the first clip gives "/clips/0/moments/2/component".
                    const std::string place =
                        "/clips/" + std::to_string(i) + "/moments/" + std::to_string(k) + "/component";
                    ctx.Error(Reach(v, p, place, reached), reached, "there is no component type '" + type + "'");
                    return false;
                }
            // Compile reports a fault by throwing an AnimatorError whose place is a path below the
            // controller. It is turned into a content error here, and the compiled graph is kept
            // in the asset on success.
            try {
                c.graph = AnimatorGraph::Compile(c);
                return true;
            } catch (const AnimatorError& e) {
                std::string reached;
                const JsonValue& at = Reach(v, p, e.place(), reached);
                ctx.Error(at, reached, e.what());
                return false;
            }
        });
    }};

// After the controller file's type, so that its fields' descriptions name it.
PHX_REGISTER_COMPONENT(Animator, [](auto& t) {
    t.Field("controller", &Animator::controllerFile);
    // The same bounds as a state's speed, so neither factor can be set to 0 or below from a file.
    t.Field("speed", &Animator::speed, {0.01, 100});
    t.Operation("Play", &Animator::PlayNamed);
    t.Operation("SetTrigger", &Animator::SetTriggerNamed);
    t.Operation("ResetTrigger", &Animator::ResetTriggerNamed);
});

}  // namespace phx
