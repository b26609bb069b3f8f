// Reading content files into the engine.
//
// A file is parsed once into our JSON tree (strict: repeated keys and infinite numbers are faults),
// then built in two passes inside the engine's current build, so that no creation moment runs yet:
//   1. the object tree: objects with their name, tag, layer, pose and active flag, template copies,
//      and components made by registered type name (their fields not yet set);
//   2. the fields, component by component in file order, through the registry's readers; paths to
//      objects resolve here, against the tree that pass 1 built, so a reference may point forward.
// Template overrides are fields of the copy's components, set in pass 2 after the template's own.
// Faults are collected (never thrown mid-way); a builder throws ContentError with all of them once
// both passes are done, and the engine discards the build.
//
// Data: parsed templates and assets are cached by content path for the life of the process. A stack
// of the templates being read catches a template that includes itself, directly or through others.

#include "platform/content/content.h"

#include "platform/content/field_kind.h"
#include "platform/content/json.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/content/storage.h"
#include "platform/content/wired.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace phx {

// Builds "levels/a.json:12:5: at /scene/0/name: message". A line of 0 marks an issue about a whole
// file, so its place is left out, and an empty pointer drops the "at" part.
std::string ContentIssue::ToString() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line) + ":" + std::to_string(column);
    out += ": ";
    if (!pointer.empty()) out += "at " + pointer + ": ";
    return out + message;
}

namespace {
// Joins with a line break between issues and none after the last; the result becomes the
// exception's what() text.
std::string JoinIssues(const std::vector<ContentIssue>& issues) {
    std::string out;
    for (const ContentIssue& i : issues) out += (out.empty() ? "" : "\n") + i.ToString();
    return out;
}
}  // namespace

// The base class is initialised before issues_, so the text is built while the vector still holds
// its issues. The move comes second.
ContentError::ContentError(std::vector<ContentIssue> issues)
    : std::runtime_error(JoinIssues(issues)), issues_(std::move(issues)) {}

namespace Content {
// The loaders behind the front doors LoadTemplate and LoadAsset, given the engine to check in.
const Template& LoadTemplateIn(Engine* engine, std::string_view path);
void* LoadAssetIn(Engine* engine, std::type_index type, std::string_view path);

namespace {

namespace fs = std::filesystem;

// Builders keep this alive through a shared_ptr, because the second pass follows pointers into
// root.
struct Doc {
    std::string file;  // for messages
    JsonValue root;
};

// The loader's state for the whole process. Both caches are keyed by canonical path, so "/a.json"
// and "a" share one entry.
struct State {
    std::string root = FindRoot();
    // While this is empty, layer names come from the engine's LayerTable.
    std::vector<std::pair<std::string, int>> layers;
    // The shared_ptr lets a template outlast its cache entry once a reload has moved the map into
    // retired.
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates;
    struct Asset {
        // The type the file itself names, which may differ from the type asked for; LoadAssetIn
        // compares the two on each load.
        std::type_index type = typeid(void);
        std::shared_ptr<void> data;
        std::vector<std::string> files;  // every file reading it took, told again on each use
    };
    std::map<std::string, Asset, std::less<>> assets;
    std::vector<std::string> loading;  // templates and assets being read, outermost first
    SceneCheck sceneCheck;
    // Points at a summary local to Check, so it has to be null again before that summary goes
    // away.
    std::vector<SceneSummary::Call>* wiredLog = nullptr;  // while a check runs
    std::function<void(const std::string&)> observer;
    // One list per nested asset read. A file read by an inner asset lands in the outer lists too,
    // since the outer asset depends on it as well.
    std::vector<std::vector<std::string>*> assetFiles;  // of the assets being read, outermost first
    std::vector<std::shared_ptr<const void>> retired;  // caches a reload replaced; objects may point into them
};

// The state is made on the first call, and FindRoot runs then.
State& S() {
    static State s;
    return s;
}

// "levels/level-01" or "levels/level-01.json" → the file under the content folder.
std::string Canonical(std::string_view path) {
    // Gives the one spelling used as cache key and as cycle mark. "/templates/tree.json" and
    // "templates/tree" both become "templates/tree".
    std::string p(path);
    // The size test is strict, so a path that is only ".json" is kept as it is and not cut to
    // nothing.
    if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.resize(p.size() - 5);
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    return p;
}

// A content path names a file under the content folder and nothing else: a ".." part could reach
// any file on the machine through a level or a command line.
bool LeavesContent(std::string_view path) {
    // Compares whole parts, so "a..b" passes while "a/../b" is caught at its second part,
    // characters 2 to 4.
    const std::string p = Canonical(path);
    std::size_t start = 0;
    // Start may equal the size, for an empty last part, and compare accepts that position. The
    // step past the end then stops the loop.
    while (start <= p.size()) {
        const std::size_t end = std::min(p.find('/', start), p.size());
        if (p.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Throws ContentError for a path with a ".." part, so callers that must not throw ask
// LeavesContent first, as HasScene does.
std::string FileOf(std::string_view path) {
    if (LeavesContent(path))
        throw ContentError(
            {ContentIssue{std::string(path), 0, 0, "",
                          "the content path \"" + std::string(path) + "\" leaves the content folder (no '..' parts)"}});
    return Storage::JoinPath(S().root, Canonical(path) + ".json");
}

// Tells the observer, and every asset being read, that a load uses this file.
void Used(const std::string& file) {
    State& s = S();
    if (s.observer) s.observer(file);
    // The file goes to every open list and not just the innermost, so the outermost asset ends up
    // with the files of everything it pulled in.
    for (std::vector<std::string>* files : s.assetFiles) files->push_back(file);
}

// A file's name as messages give it: relative to the working folder when inside it.
std::string Display(const std::string& file) {
    // Falls back to the name as given when the relative path cannot be worked out, is empty, or
    // starts with "..".
    std::error_code ec;
    const fs::path rel = fs::relative(file, fs::current_path(ec), ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
    return file;
}

// Turns both read and parse failures into ContentError, so callers have one exception type to
// handle. The kind of file is not looked at here.
std::shared_ptr<const Doc> ReadDoc(const std::string& file) {
    auto doc = std::make_shared<Doc>();
    doc->file = Display(file);
    std::string text;
    try {
        // The size limit bounds how much one content file can bring into memory.
        text = Storage::ReadFile(file, kMaxFileBytes);
    } catch (const std::exception& e) {
        throw ContentError({ContentIssue{doc->file, 0, 0, "", std::string("cannot be read: ") + e.what()}});
    }
    try {
        doc->root = JsonValue::Parse(text, JsonReadOptions{true, true});
    } catch (const JsonParseError& e) {
        throw ContentError({ContentIssue{doc->file, e.line(), e.column(), e.pointer(), "not JSON: " + e.fault()}});
    }
    return doc;
}

enum class Kind { Scene, Template, Asset, Unknown };

// The first key found wins, in this order. A file with both "scene" and "template" counts as a
// scene, and CheckTopKeys then reports "template" as an extra key.
Kind KindOf(const JsonValue& root) {
    if (!root.IsObject()) return Kind::Unknown;
    if (root.Find("scene")) return Kind::Scene;
    if (root.Find("template")) return Kind::Template;
    if (root.Find("asset")) return Kind::Asset;
    return Kind::Unknown;
}

// Takes the place from the JSON value and the file name from the document, so v should belong to
// doc for the two to match.
ContentIssue At(const Doc& doc, const JsonValue& v, const std::string& pointer, std::string message) {
    return ContentIssue{doc.file, v.line(), v.column(), pointer, std::move(message)};
}

// ResolveTemplate holds this against the whole loading stack, on which the marks of assets count
// too.
constexpr std::size_t kMaxTemplateDepth = 64;

// Marks one template or asset as being read; a second mark of the same path is a cycle.
class LoadingMark {
public:
    // The path must be canonical, or Cycle will not recognise it when it comes round again.
    explicit LoadingMark(std::string path) : path_(std::move(path)) { S().loading.push_back(path_); }
    // Pops whatever is last, which is right only while marks are scoped objects that end in
    // reverse order. It also runs when a load throws.
    ~LoadingMark() { S().loading.pop_back(); }
    // With the stack a, b, c and path b, the chain becomes "b → c → b"; a is left out because it
    // is not part of the loop. The chain is appended to, so pass it in empty.
    static bool Cycle(const std::string& path, std::string& chain) {
        const auto& l = S().loading;
        auto it = std::find(l.begin(), l.end(), path);
        if (it == l.end()) return false;
        for (; it != l.end(); ++it) chain += *it + " → ";
        chain += path;
        return true;
    }

    // "a → b → ... → y → z": the first and last few of the marks, then `next`.
    static std::string Chain(const std::string& next) {
        // With ten marks this writes 0, 1 and 2, then the dots, then 7, 8 and 9. With six or fewer
        // there is nothing between the first three and the last three, so all are written.
        const auto& l = S().loading;
        std::string out;
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (i == 3 && l.size() > 6) {
                out += "... → ";
                // The entry at the new index is written in this same turn of the loop, so the last
                // three marks all appear.
                i = l.size() - 3;
            }
            out += l[i] + " → ";
        }
        return out + next;
    }

private:
    std::string path_;
};

// ---------------------------------------------------------------------------------------------
// Building one file's objects.

class TreeBuilder : public ContentContext {
public:
    // Keeps references to the document and the issue list, so both must outlive the builder. Call
    // Object for the tree first and Fields after it. Asset files use a builder only as the context
    // for reading a record and call neither.
    TreeBuilder(Engine& engine, const Doc& doc, std::vector<ContentIssue>& issues, bool isTemplate)
        : engine_(engine), doc_(doc), issues_(issues), isTemplate_(isTemplate) {}

    std::vector<GameObject*> tops;  // the scene's top-level objects, or the template's root
    // Where an object is written in the file, kept so that a later check on the finished object
    // can still point at its text.
    struct Place {
        int line, column;
        std::string pointer;
    };
    // Objects that come from inside a template copy have no entry here; only the copy itself does.
    std::map<std::uint32_t, Place> places;  // by object slot index: where each object of this file is

    // Pass 1 for one object and, by recursion, its children. It returns null when no object could
    // be made. Other faults are recorded and the work goes on, so one run shows as many faults as
    // it can.
    GameObject* Object(const JsonValue& d, const std::string& p, GameObject* parent) {
        static const std::vector<std::string> keys = {"name",     "tag",      "layer",    "active",
                                                      "position", "rotation", "scale",    "components",
                                                      "children", "template", "overrides"};
        if (!d.IsObject()) {
            detail::Mismatch(*this, d, p, "an object {\"name\": ..., \"components\": [...]}");
            return nullptr;
        }
        // An unknown key is reported but does not stop the object from being built.
        for (const JsonMember& m : d.members())
            if (std::find(keys.begin(), keys.end(), m.key) == keys.end())
                Error(KeyValue(m), JsonPointer(p, m.key),
                      "an object has no key '" + m.key + "' (expected one of: " + NameList(keys) + ")");

        GameObject* o = nullptr;
        const JsonValue* templatePath = d.Find("template");
        if (templatePath) {
            const std::string tp = JsonPointer(p, "template");
            if (!templatePath->IsString()) {
                detail::Mismatch(*this, *templatePath, tp, "the content path of a template");
                return nullptr;
            }
            // A null result has already been reported, so nothing is added here.
            const Template* t = ResolveTemplate(*templatePath, tp);
            if (!t) return nullptr;
            try {
                // Runs both passes of the template's own file, so the copy's fields are already
                // set when it returns. The overrides queued below are read later and therefore
                // win.
                o = &t->build(engine_, parent);
            } catch (const ContentError& e) {
                // These issues keep the template's own file and line, since they were raised by
                // the builder of that file.
                for (const ContentIssue& i : e.issues()) issues_.push_back(i);
                return nullptr;
            }
        } else {
            o = &engine_.CreateObject("Object", parent);
        }
        // Only an object without a parent is recorded. BuildTemplate sets tops itself, because a
        // copy placed under a parent would not appear here.
        if (!parent) tops.push_back(o);
        places[o->slot().index] = Place{d.line(), d.column(), p};

        std::string name;
        // A missing or faulty name leaves the one the object has: the template's, or "Object". The
        // keys below work the same way.
        if (const JsonValue* v = d.Find("name");
            v && FieldKind<std::string>::Read(*v, name, *this, JsonPointer(p, "name")))
            o->SetName(name);
        std::string tag;
        if (const JsonValue* v = d.Find("tag");
            v && FieldKind<std::string>::Read(*v, tag, *this, JsonPointer(p, "tag")))
            o->SetTag(tag);
        if (const JsonValue* v = d.Find("layer")) {
            const int layer = ResolveLayer(*v, JsonPointer(p, "layer"));
            // A negative layer means ResolveLayer has already reported the fault.
            if (layer >= 0) o->SetLayer(layer);
        }
        // Shared by position and scale. That works because it is used only after a read that
        // returned true, and such a read sets the whole value.
        Vec3 v3;
        if (const JsonValue* v = d.Find("position");
            v && FieldKind<Vec3>::Read(*v, v3, *this, JsonPointer(p, "position")))
            o->SetLocalPosition(v3);
        Rotation r;
        if (const JsonValue* v = d.Find("rotation");
            v && FieldKind<Rotation>::Read(*v, r, *this, JsonPointer(p, "rotation")))
            o->SetLocalRotation(r);
        if (const JsonValue* v = d.Find("scale"); v && FieldKind<Vec3>::Read(*v, v3, *this, JsonPointer(p, "scale")))
            o->SetLocalScale(v3);

        // These are added to a template copy as well, besides the components the template brings.
        if (const JsonValue* list = d.Find("components")) {
            const std::string lp = JsonPointer(p, "components");
            if (!list->IsArray()) {
                detail::Mismatch(*this, *list, lp, "a list of components [{\"type\": ...}]");
            } else {
                for (std::size_t i = 0; i < list->items().size(); ++i)
                    AddComponent(*o, list->items()[i], JsonPointer(lp, i));
            }
        }
        // This comes before the children below are built, so a path in an override key finds the
        // objects of the template copy but not children this file adds under it.
        if (const JsonValue* overrides = d.Find("overrides")) {
            const std::string op = JsonPointer(p, "overrides");
            if (!templatePath)
                Error(*overrides, op, "only a template copy has overrides (this object has no \"template\")");
            else
                Overrides(*o, *overrides, op);
        }
        if (const JsonValue* children = d.Find("children")) {
            const std::string cp = JsonPointer(p, "children");
            if (!children->IsArray()) {
                detail::Mismatch(*this, *children, cp, "a list of objects");
            } else {
                // A child that fails returns null and has been reported; its siblings are still
                // built.
                for (std::size_t i = 0; i < children->items().size(); ++i)
                    Object(children->items()[i], JsonPointer(cp, i), o);
            }
        }
        bool active = true;
        if (const JsonValue* v = d.Find("active");
            v && FieldKind<bool>::Read(*v, active, *this, JsonPointer(p, "active")))
            o->SetActive(active);
        return o;
    }

    // Pass 2: every component's fields, in file order.
    void Fields() {
        // Reading a field may load other files, but each of those has a builder of its own. This
        // list does not grow meanwhile, and the reference f stays valid.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Pending& f = pending_[i];
            // The component is looked up again by its slot, and an entry that no longer leads to
            // one is skipped.
            Component* c = ComponentFromSlot(f.component);
            if (!c) continue;
            // Relative paths in this component's fields start at its own object. For an override
            // that is the object holding the component, which may lie deep inside the copy.
            holder_ = &c->gameObject();
            for (const JsonMember& m : f.fields->members()) {
                // Both keys were dealt with in pass 1.
                if (m.key == "type" || m.key == "enabled") continue;
                const std::string p = JsonPointer(f.pointer, m.key);
                const FieldInfo* field = f.type->FindField(m.key);
                if (!field) {
                    // The list of known names is built just for the message.
                    std::vector<std::string> names;
                    for (const FieldInfo& k : f.type->fields) names.push_back(k.name);
                    Error(KeyValue(m), p,
                          f.type->name + " has no field '" + m.key + "'" +
                              (names.empty() ? " (it has none)" : " (expected one of: " + NameList(names) + ")"));
                    continue;
                }
                // The result is not needed: a reader that fails has already added its issue, and
                // the next field is read regardless.
                field->read(c, m.value, *this, p);
            }
        }
        // With no holder, a relative path gets a clear error instead of starting from the last
        // component's object.
        holder_ = nullptr;
        pending_.clear();
    }

    // ContentContext.
    void Error(const JsonValue& at, const std::string& pointer, const std::string& message) override {
        issues_.push_back(At(doc_, at, pointer, message));
    }

    // Walks the path part by part. In a scene, "/Crowd/Shield" starts above the top-level objects,
    // finds "Crowd" among tops, then "Shield" among its children. A null result has always been
    // reported.
    GameObject* ResolveObject(const JsonValue& v, const std::string& p) override {
        if (!v.IsString() || v.AsString().empty()) {
            detail::Mismatch(*this, v, p, "a path to an object (\"/Crowd\", \"Shield\", \".\", \"..\")");
            return nullptr;
        }
        const std::string& path = v.AsString();
        const bool fromTop = path[0] == '/';
        // nullptr stands for the top of a scene, above its top-level objects.
        GameObject* at = fromTop ? (isTemplate_ ? Top() : nullptr) : holder_;
        // Happens when no component is being read, as for an object path in an asset file, which
        // has no object to start from.
        if (!fromTop && !at) {
            Error(v, p, "the path \"" + path + "\" must start at the top of the file (\"/...\")");
            return nullptr;
        }
        std::size_t i = fromTop ? 1 : 0;
        while (i < path.size()) {
            std::size_t j = path.find('/', i);
            if (j == std::string::npos) j = path.size();
            const std::string seg = path.substr(i, j - i);
            i = j + 1;
            // Empty parts are skipped, so "a//b" and "a/b/" lead to the same object as "a/b".
            if (seg.empty() || seg == ".") continue;
            if (seg == "..") {
                // A template stops at its own root, or the path could climb into whatever object
                // the copy was placed under. In a scene, one ".." from a top-level object gives
                // null, the top, and the next one is an error.
                if (!at || (isTemplate_ && at == Top())) {
                    Error(v, p,
                          "the path \"" + path + "\" leads above the top of the " +
                              (isTemplate_ ? std::string("template") : std::string("scene")));
                    return nullptr;
                }
                at = at->parent();
                continue;
            }
            GameObject* next = nullptr;
            std::vector<std::string> names;
            const std::vector<GameObject*>& among = at ? at->children() : tops;
            for (GameObject* c : among) {
                // The first match in child order wins when siblings share a name. The loop still
                // runs on, to gather the names for the error message.
                if (!next && c->name() == seg) next = c;
                names.push_back(c->name());
            }
            if (!next) {
                Error(v, p,
                      "the path \"" + path + "\" leads nowhere: no object named '" + seg + "' " +
                          (at ? "under '" + at->name() + "'" : std::string("at the top of the scene")) +
                          (names.empty() ? " (there is none)" : " (there are: " + NameList(names) + ")"));
                return nullptr;
            }
            at = next;
        }
        // Reached in a scene by "/" or "/Crowd/..", which end above the objects. In a template "/"
        // gives the root.
        if (!at) Error(v, p, "the path \"" + path + "\" names no object");
        return at;
    }

    const Template* ResolveTemplate(const JsonValue& v, const std::string& p) override {
        if (!v.IsString()) {
            detail::Mismatch(*this, v, p, "the content path of a template");
            return nullptr;
        }
        // Made canonical before the cycle test, since the marks hold canonical paths.
        const std::string path = Canonical(v.AsString());
        std::string chain;
        // Tested before the depth, so a loop is named as a loop even when the stack is already
        // full.
        if (LoadingMark::Cycle(path, chain)) {
            Error(v, p, "the template \"" + path + "\" includes itself (" + chain + ")");
            return nullptr;
        }
        // Each level of copies inside copies is a level of the reader's own recursion.
        if (S().loading.size() >= kMaxTemplateDepth) {
            // With 64 marks on the stack the next template is refused, and the message shows a
            // shortened chain.
            Error(v, p,
                  "templates copy templates at most " + std::to_string(kMaxTemplateDepth) +
                      " deep (the limit): " + LoadingMark::Chain(path));
            return nullptr;
        }
        try {
            return &LoadTemplateIn(&engine_, path);
        } catch (const ContentError& e) {
            // A single issue without a pointer concerns the whole file, such as a missing one, and
            // reads best at the place that named it. Otherwise one line here leads on to the
            // faults listed with their own places.
            if (e.issues().size() == 1 && e.issues()[0].pointer.empty()) {
                Error(v, p, "expected the content path of a template, but \"" + path + "\": " + e.issues()[0].message);
            } else {
                Error(v, p, "the template \"" + path + "\" has faults (below)");
                for (const ContentIssue& i : e.issues()) issues_.push_back(i);
            }
            return nullptr;
        }
    }

    // Cycles are caught in LoadAssetIn and arrive here as a ContentError.
    void* ResolveAsset(std::type_index type, const JsonValue& v, const std::string& p) override {
        if (!v.IsString()) {
            detail::Mismatch(*this, v, p, "the content path of a " + TypeName(type) + " asset");
            return nullptr;
        }
        try {
            return LoadAssetIn(&engine_, type, v.AsString());
        } catch (const ContentError& e) {
            if (e.issues().size() == 1 && e.issues()[0].pointer.empty()) {
                Error(v, p,
                      "expected the content path of a " + TypeName(type) + " asset, but \"" + Canonical(v.AsString()) +
                          "\": " + e.issues()[0].message);
            } else {
                Error(v, p, "the asset \"" + Canonical(v.AsString()) + "\" has faults (below)");
                for (const ContentIssue& i : e.issues()) issues_.push_back(i);
            }
            return nullptr;
        }
    }

    std::shared_ptr<void> ResolveSharedAsset(std::type_index type, const JsonValue& v, const std::string& p) override {
        // Goes first so that faults are reported at this value's place. After it the asset is in
        // the cache with the right type, and the call below only fetches its shared pointer.
        if (!ResolveAsset(type, v, p)) return nullptr;
        return LoadSharedAsset(type, v.AsString());
    }

    int ResolveLayer(const JsonValue& v, const std::string& p) override {
        // Layers run from 0 to 31, so 31 is taken and 32 falls through to the error.
        if (v.IsInteger() && v.AsInteger() >= 0 && v.AsInteger() < 32) return static_cast<int>(v.AsInteger());
        if (v.IsString()) {
            const int layer = LayerIndex(v.AsString());
            if (layer >= 0) return layer;
        }
        detail::Mismatch(*this, v, p, "a layer name (one of " + LayerNames() + ")");
        return -1;
    }

    bool Wire(WiredEventBase& event, const JsonValue& calls, const std::string& p) override {
        // The reader of calls lives with the calls (wired.cpp); the loader only says where they go.
        WiredCallSeen seen;
        // Left empty unless Check is running over a scene, so an ordinary load records no calls.
        if (S().wiredLog)
            seen = [](const std::string& component, const std::string& operation, GameObject& target) {
                S().wiredLog->push_back({component, operation, target});
            };
        return ReadWiredCalls(event, calls, p, *this, doc_.file, seen);
    }

private:
    // A component's fields waiting for pass 2. The JSON pointer leads into the document, so the
    // document must stay alive until Fields has run.
    struct Pending {
        SlotId component;
        const TypeInfo* type;
        const JsonValue* fields;
        std::string pointer;
    };

    GameObject* Top() const { return tops.empty() ? nullptr : tops.front(); }

    // Makes the component at once but queues its fields. By pass 2 every component of the file
    // exists, so a reference can name one written further down.
    void AddComponent(GameObject& o, const JsonValue& d, const std::string& p) {
        if (!d.IsObject()) {
            detail::Mismatch(*this, d, p, "a component {\"type\": ..., fields...}");
            return;
        }
        const JsonValue* type = d.Find("type");
        if (!type || !type->IsString()) {
            if (type)
                detail::Mismatch(*this, *type, JsonPointer(p, "type"), "a registered component type name");
            else
                Error(d, p, "a component needs a \"type\" (a registered component type name)");
            return;
        }
        const TypeInfo* info = Registry::Get().Find(type->AsString());
        if (!info) {
            Error(*type, JsonPointer(p, "type"), "there is no component type '" + type->AsString() + "'");
            return;
        }
        Component& c = o.AddComponent(info->create());
        // Only a well-formed value is applied; a faulty one is reported and leaves the component
        // as it was created.
        if (const JsonValue* e = d.Find("enabled")) {
            bool enabled = true;
            if (FieldKind<bool>::Read(*e, enabled, *this, JsonPointer(p, "enabled"))) c.SetEnabled(enabled);
        }
        pending_.push_back({c.slot(), info, &d, p});
    }

    // The last slash splits the key: "Guard/Shield/Health" means the Health component on the
    // object at "Guard/Shield", and plain "Health" means one on the copy itself.
    void Overrides(GameObject& copy, const JsonValue& d, const std::string& p) {
        if (!d.IsObject()) {
            detail::Mismatch(*this, d, p, "an object {\"[path/]ComponentType\": {fields}}");
            return;
        }
        for (const JsonMember& m : d.members()) {
            const std::string mp = JsonPointer(p, m.key);
            const auto slash = m.key.rfind('/');
            const std::string typeName = slash == std::string::npos ? m.key : m.key.substr(slash + 1);
            GameObject* target = &copy;
            if (slash != std::string::npos) {
                // The path exists only as part of a key, so a value is made for it and given the
                // key's line and column. Errors from ResolveObject then point at the right text.
                JsonValue path = JsonValue::String(m.key.substr(0, slash));
                path.SetPlace(m.keyLine, m.keyColumn);
                GameObject* saved = holder_;
                // Relative paths in override keys start at the copy. The former holder is put back
                // afterwards, also when the path fails.
                holder_ = &copy;
                target = ResolveObject(path, mp);
                holder_ = saved;
                if (!target) continue;
            }
            const TypeInfo* info = Registry::Get().Find(typeName);
            if (!info) {
                Error(KeyValue(m), mp, "there is no component type '" + typeName + "'");
                continue;
            }
            // The type must match exactly, so a component of a derived class is not taken. With
            // several of the same type, the first is overridden.
            Component* found = nullptr;
            for (Component* c : target->components())
                if (c && std::type_index(typeid(*c)) == info->type) {
                    found = c;
                    break;
                }
            if (!found) {
                Error(KeyValue(m), mp,
                      "the copy's object '" + target->name() + "' has no " + typeName + " to override");
                continue;
            }
            if (!m.value.IsObject()) {
                detail::Mismatch(*this, m.value, mp, "an object of " + typeName + " fields");
                continue;
            }
            if (const JsonValue* e = m.value.Find("enabled")) {
                bool enabled = true;
                if (FieldKind<bool>::Read(*e, enabled, *this, JsonPointer(mp, "enabled"))) found->SetEnabled(enabled);
            }
            // Queued after the components this object lists itself, so for a field set in both
            // places the override is read last and stays.
            pending_.push_back({found->slot(), info, &m.value, mp});
        }
    }

    Engine& engine_;
    const Doc& doc_;
    std::vector<ContentIssue>& issues_;
    bool isTemplate_;
    // The object that relative paths start from. It is null during pass 1, apart from the moment
    // an override key is resolved.
    GameObject* holder_ = nullptr;
    std::vector<Pending> pending_;
};

void CheckTopKeys(const Doc& doc, const char* kind, std::vector<ContentIssue>& issues) {
    // The extra keys are reported one by one at their own places, and the build still goes ahead.
    for (const JsonMember& m : doc.root.members())
        if (m.key != kind)
            issues.push_back(At(doc, KeyValue(m), JsonPointer("", m.key),
                                std::string("a ") + kind + " file has only the key \"" + kind + "\""));
}

// Builds a scene file's objects inside the current build; faults go to `issues`. With a summary,
// also what the game's checks need.
void BuildScene(Engine& engine, const Doc& doc, std::vector<ContentIssue>& issues, SceneSummary* summary = nullptr) {
    TreeBuilder b(engine, doc, issues, false);
    CheckTopKeys(doc, "scene", issues);
    // The key is there: both callers come here only after KindOf has found it.
    const JsonValue& list = *doc.root.Find("scene");
    if (!list.IsArray()) {
        issues.push_back(At(doc, list, "/scene", "expected a list of objects, found " + detail::Found(list)));
        return;
    }
    // All objects are built before any field is read, which is what lets a path point to an object
    // later in the list.
    for (std::size_t i = 0; i < list.items().size(); ++i) b.Object(list.items()[i], JsonPointer("/scene", i), nullptr);
    b.Fields();
    if (!summary) return;
    summary->file = doc.file;
    summary->roots = b.tops;
    // Shared because issueAt is a function that may be copied and that outlives this builder.
    auto places = std::make_shared<std::map<std::uint32_t, TreeBuilder::Place>>(std::move(b.places));
    summary->issueAt = [places, file = doc.file](const GameObject& o, std::string message) {
        // Climbs to the nearest object written in this file. A fault on an object inside a
        // template copy is thus placed at the copy.
        for (const GameObject* at = &o; at; at = at->parent())
            if (auto it = places->find(at->slot().index); it != places->end())
                return ContentIssue{file, it->second.line, it->second.column, it->second.pointer, std::move(message)};
        return ContentIssue{file, 0, 0, "", std::move(message)};
    };
}

// Returns null when the root could not be made, and the reason is then in issues. A null parent
// builds the template at the top level, as the trial copies do.
GameObject* BuildTemplate(Engine& engine, const Doc& doc, GameObject* parent, std::vector<ContentIssue>& issues) {
    TreeBuilder b(engine, doc, issues, true);
    CheckTopKeys(doc, "template", issues);
    GameObject* root = b.Object(*doc.root.Find("template"), "/template", parent);
    if (root) b.tops = {root};  // paths from "/" start at the template's root
    b.Fields();
    return root;
}

// Reads the file and insists on its kind, so callers can look up the kind's key without testing
// for null.
std::shared_ptr<const Doc> ReadKind(const std::string& file, Kind want, const char* what) {
    auto doc = ReadDoc(file);
    if (KindOf(doc->root) != want)
        throw ContentError({ContentIssue{doc->file, doc->root.line(), doc->root.column(), "",
                                         std::string(want == Kind::Asset ? "expected an " : "expected a ") + what +
                                             " file (an object with the key \"" + what + "\")"}});
    return doc;
}

// A file's content path when it lies in the content folder, else the file itself.
std::string ContentPathOf(const std::string& file) {
    std::error_code ec;
    // Both sides are resolved the same way, so links and ".." parts do not hide that a file lies
    // in the folder.
    const std::string root = fs::weakly_canonical(S().root, ec).string();
    const std::string abs = fs::weakly_canonical(file, ec).string();
    // The added slash keeps a neighbour such as "content-old" from passing as part of "content".
    if (abs.rfind(root + "/", 0) == 0) return Canonical(abs.substr(root.size() + 1));
    return file;
}

// Any error while looking, such as a folder that cannot be entered, counts as no file.
bool Exists(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace

void SetRoot(std::string folder) {
    S().root = std::move(folder);
    // Cache keys are relative to the root, so entries from the former folder would answer for
    // files of the new one.
    Forget();
}
const std::string& Root() { return S().root; }

void SetLayerNames(std::vector<std::pair<std::string, int>> names) { S().layers = std::move(names); }

int LayerIndex(std::string_view name) {
    // Names set through SetLayerNames replace the engine's table entirely; the two are not merged.
    if (S().layers.empty()) return LayerTable::NameToLayer(name);
    for (const auto& [n, i] : S().layers)
        if (n == name) return i;
    return -1;
}

std::string LayerNames() {
    std::string out;
    if (S().layers.empty()) {
        for (int layer = 0; layer < 32; ++layer)
            if (const std::string& n = LayerTable::LayerToName(layer); !n.empty()) out += (out.empty() ? "" : ", ") + n;
        return out;
    }
    for (const auto& [n, i] : S().layers) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool HasScene(std::string_view name) {
    // The ".." test stands before FileOf, which would throw where a plain false is wanted. True
    // means only that the file exists, not that it is a sound scene.
    return !Canonical(name).empty() && !LeavesContent(name) && Exists(FileOf(name));
}

SceneBuilder PrepareSceneFile(const std::string& file) {
    // Told before the read, so the observer learns of the file even when reading it fails.
    Used(file);
    // Parsing happens now, so a broken file fails here, before any build has begun.
    std::shared_ptr<const Doc> doc = ReadKind(file, Kind::Scene, "scene");
    // The builder shares the parsed document and does not change it, so it can run more than once
    // without reading the file again.
    return [doc](Engine& engine, Scene&) {
        std::vector<ContentIssue> issues;
        BuildScene(engine, *doc, issues);
        if (!issues.empty()) throw ContentError(std::move(issues));
    };
}

SceneBuilder PrepareScene(std::string_view name) { return PrepareSceneFile(FileOf(name)); }

void InstallSceneSource() {
    SetSceneSource({[](std::string_view name) { return HasScene(name); },
                    [](std::string_view name) { return PrepareScene(name); }});
}

// The engine a template's trial copy and an asset's templates are checked in: the one whose build
// reads them, or, from the front doors below, the one running now (none: a scratch engine).
const Template& LoadTemplateIn(Engine* engine, std::string_view pathIn) {
    const std::string path = Canonical(pathIn);
    State& s = S();
    const std::string file = FileOf(path);
    // Comes before the cache lookup, so a cached template still counts as a use of its file.
    Used(file);
    if (auto it = s.templates.find(path); it != s.templates.end()) return *it->second;
    if (!Exists(file)) throw ContentError({ContentIssue{Display(file), 0, 0, "", "there is no file " + Display(file)}});
    std::shared_ptr<const Doc> doc = ReadKind(file, Kind::Template, "template");
    auto t = std::make_shared<Template>();
    t->name = path;
    // Each call builds a fresh copy from the shared document, through both passes. The
    // ContentError it throws is collected by the builder of the file that asked for the copy.
    t->build = [doc](Engine& engine, GameObject* parent) -> GameObject& {
        std::vector<ContentIssue> issues;
        GameObject* root = BuildTemplate(engine, *doc, parent, issues);
        if (!issues.empty() || !root) throw ContentError(std::move(issues));
        return *root;
    };
    // A trial copy finds the faults that only building shows (paths, references) now, not at the
    // first copy in the middle of play.
    if (engine) {
        // Marked during the trial copy, because that is when nested templates are resolved and
        // could lead back here.
        LoadingMark mark(path);
        std::vector<ContentIssue> issues;
        engine->TrialBuild([&] { BuildTemplate(*engine, *doc, nullptr, issues); });
        if (!issues.empty()) throw ContentError(std::move(issues));
    }
    // Stored only now, so a template with faults never enters the cache and is read again at the
    // next request.
    return *s.templates.emplace(path, std::move(t)).first->second;
}

// Looks in the cache, else reads the file as the type it names, and at the end compares that type
// with the one asked for. The pointer returned belongs to the cache.
void* LoadAssetIn(Engine* engine, std::type_index type, std::string_view pathIn) {
    const std::string path = Canonical(pathIn);
    State& s = S();
    const std::string file = FileOf(path);
    const RecordInfo* wanted = Registry::Get().FindRecord(type);
    const std::string wantedName = ContentContext::TypeName(type);
    Used(file);
    auto it = s.assets.find(path);
    if (it != s.assets.end()) {
        // Nothing is read on a hit, so the files behind the asset are told again. Without this, an
        // asset that uses a cached one would miss them.
        for (const std::string& f : it->second.files) Used(f);
    } else {
        if (!Exists(file))
            throw ContentError({ContentIssue{Display(file), 0, 0, "", "there is no file " + Display(file)}});
        std::string chain;
        if (LoadingMark::Cycle(path, chain))
            throw ContentError({ContentIssue{Display(file), 0, 0, "", "the asset includes itself (" + chain + ")"}});
        LoadingMark mark(path);
        // Holds what is used from here on. The asset's own file was told above, as it is on each
        // request.
        std::vector<std::string> files;
        s.assetFiles.push_back(&files);
        struct Pop {
            // Declared after files and so destroyed before it, also on a throw. The stack is
            // therefore never left holding a pointer to a dead list.
            ~Pop() { S().assetFiles.pop_back(); }
        } pop;
        std::shared_ptr<const Doc> doc = ReadKind(file, Kind::Asset, "asset");
        std::vector<ContentIssue> issues;
        const JsonValue& name = *doc->root.Find("asset");
        const RecordInfo* info = name.IsString() ? Registry::Get().FindAsset(name.AsString()) : nullptr;
        if (!info) {
            std::vector<std::string> names;
            for (const RecordInfo* r : Registry::Get().Records())
                if (r->isAsset) names.push_back(r->name);
            issues.push_back(
                At(*doc, name, "/asset",
                   "expected a data asset type (one of: " + NameList(names) + "), found " + detail::Found(name)));
            throw ContentError(std::move(issues));
        }
        // Made as the type the file names, since the requested type may turn out to be wrong. The
        // comparison below then gives a precise message.
        std::shared_ptr<void> data = info->create();
        std::unique_ptr<Engine> scratch;
        // Declared before the builder, which keeps a reference to it and so must be destroyed
        // first.
        if (!engine) scratch = std::make_unique<Engine>();  // assets may hold templates, which a trial copy checks
        TreeBuilder b(engine ? *engine : *scratch, *doc, issues, false);
        detail::ReadRecord(*info, data.get(), doc->root, b, "");
        if (!issues.empty()) throw ContentError(std::move(issues));
        // Runs once per read, on a record without faults and before it is cached. If it throws,
        // nothing is stored.
        if (info->loaded) info->loaded(data.get());
        it = s.assets.emplace(path, State::Asset{info->type, std::move(data), std::move(files)}).first;
    }
    // The types must be equal, because the caller casts the untyped pointer back to the type it
    // asked for.
    if (it->second.type != type) {
        const RecordInfo* have = Registry::Get().FindRecord(it->second.type);
        throw ContentError({ContentIssue{Display(file), 0, 0, "",
                                         "it is a " + (have ? have->name : std::string("?")) + " asset, not a " +
                                             (wanted ? wanted->name : wantedName)}});
    }
    return it->second.data.get();
}

const Template& LoadTemplate(std::string_view path) { return LoadTemplateIn(Engine::Current(), path); }

void* LoadAsset(std::type_index type, std::string_view path) { return LoadAssetIn(Engine::Current(), type, path); }

std::shared_ptr<void> LoadSharedAsset(std::type_index type, std::string_view path) {
    // Does the loading and the type check, and throws on failure, so the entry looked up below is
    // there.
    LoadAsset(type, path);
    return S().assets.find(Canonical(path))->second.data;
}

// Drops the cached data at once, so plain pointers given out earlier last only where something
// else shares it. ForgetKeeping is the variant for when objects still point into the caches.
void Forget() {
    S().templates.clear();
    S().assets.clear();
}

namespace {
// Both caches set aside together, so that a reload can be undone as a whole.
struct Caches {
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates;
    std::map<std::string, State::Asset, std::less<>> assets;
};
}  // namespace

std::shared_ptr<const void> ForgetKeeping() {
    // Swapping leaves the live caches empty, so the next loads read from disk. The old set is both
    // returned, for Restore, and put in retired, which keeps it alive even if the caller lets go.
    auto kept = std::make_shared<Caches>();
    kept->templates.swap(S().templates);
    kept->assets.swap(S().assets);
    S().retired.push_back(kept);
    return kept;
}

void Restore(const std::shared_ptr<const void>& kept) {
    // The pointer must come from ForgetKeeping, as the cast cannot check it. Null is accepted and
    // changes nothing.
    const auto* caches = static_cast<const Caches*>(kept.get());
    if (!caches) return;
    // What the failed reload read may still be pointed at by nothing, but keeping it costs little.
    auto failed = std::make_shared<Caches>();
    failed->templates.swap(S().templates);
    failed->assets.swap(S().assets);
    S().retired.push_back(failed);
    // Copied and not swapped, since the kept set is const and also sits in retired. The copies
    // share the same templates and assets, so earlier pointers match the cache again.
    S().templates = caches->templates;
    S().assets = caches->assets;
}

void SetFileObserver(std::function<void(const std::string& file)> observer) { S().observer = std::move(observer); }

std::vector<std::string> FilesUsed(std::string_view scene) {
    const std::string file = FileOf(scene);
    // The scene's own file is put in by hand, because Check reads it without telling the observer.
    std::vector<std::string> files{file};
    // The usual observer is set aside meanwhile and does not hear of this check.
    auto previous = std::exchange(S().observer, [&](const std::string& f) { files.push_back(f); });
    // The issues are dropped on purpose: a scene with faults still yields the files that were
    // reached.
    Check(file);
    S().observer = std::move(previous);
    // Sorting brings repeats together, which unique needs; a template used twice is told twice.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::string SceneFile(std::string_view scene) { return FileOf(scene); }

void SetSceneCheck(SceneCheck check) { S().sceneCheck = std::move(check); }

namespace {
// One folder's .json files and its real subfolders (links to folders are not followed, so no loop);
// what cannot be read is a fault with its path.
void CollectJson(const fs::path& folder, std::vector<std::string>& out, std::vector<ContentIssue>& faults) {
    const auto fault = [&](const fs::path& p, const std::string& what) {
        faults.push_back(ContentIssue{Display(p.string()), 0, 0, "", what});
    };
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return fault(folder, "the folder cannot be read: " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return fault(folder, "the folder cannot be read to its end: " + ec.message());
        const fs::path p = it->path();
        std::error_code own, target;
        // Looks at the entry itself and not at what it links to, so a linked folder does not count
        // as a folder below.
        const fs::file_status link = fs::symlink_status(p, own);
        if (own) {
            fault(p, "cannot be read: " + own.message());
            continue;
        }
        if (fs::is_directory(link)) {
            CollectJson(p, out, faults);
            continue;
        }
        if (p.extension() != ".json") continue;
        // This one does follow links, so a link to a plain .json file is collected like the file.
        const fs::file_status st = fs::status(p, target);
        if (target)
            fault(p, "cannot be read: " + target.message());
        else if (fs::is_regular_file(st))
            out.push_back(p.string());
        else if (!fs::is_directory(st))
            fault(p, "cannot be read: it is not a plain file");
    }
}
}  // namespace

std::vector<std::string> FilesUnder(const std::string& path, std::vector<ContentIssue>* faults) {
    std::vector<std::string> out;
    std::vector<ContentIssue> found;
    std::error_code ec;
    // A link to a folder is followed when it is the path given, unlike links met further down.
    if (fs::is_directory(fs::symlink_status(path, ec)) || fs::is_directory(path, ec)) {
        CollectJson(path, out, found);
        // The order of a directory listing is unspecified; sorting makes results the same from run
        // to run.
        std::sort(out.begin(), out.end());
    } else {
        // Anything that is not a folder is passed on untested, and a missing file shows up when it
        // is read.
        out.push_back(path);
    }
    if (faults) faults->insert(faults->end(), found.begin(), found.end());
    return out;
}

// Checks one file by building it on trial, and returns content faults as a list where the loaders
// throw them.
std::vector<ContentIssue> Check(const std::string& file) {
    std::vector<ContentIssue> issues;
    Engine* engine = Engine::Current();
    std::unique_ptr<Engine> scratch;
    if (!engine) {
        // With no engine running, one is made for this check alone and lives until the function
        // returns.
        scratch = std::make_unique<Engine>();
        engine = scratch.get();
    }
    try {
        std::shared_ptr<const Doc> doc = ReadDoc(file);
        switch (KindOf(doc->root)) {
        case Kind::Scene: {
            SceneSummary summary;
            S().wiredLog = &summary.calls;
            try {
                engine->TrialBuild([&] {
                    BuildScene(*engine, *doc, issues, &summary);
                    // Recording stops before the game's check runs, so the summary holds just the
                    // calls wired while building.
                    S().wiredLog = nullptr;
                    // Runs inside the trial build, since the summary points at objects of that
                    // build.
                    if (S().sceneCheck) S().sceneCheck(summary, issues);
                });
            } catch (...) {
                // The log points into the summary, which is destroyed as the exception leaves this
                // case.
                S().wiredLog = nullptr;
                throw;
            }
            break;
        }
        case Kind::Template: {
            // Uses the same key as ResolveTemplate, so a template that includes itself is caught
            // at its first nested use.
            LoadingMark mark(ContentPathOf(file));
            engine->TrialBuild([&] { BuildTemplate(*engine, *doc, nullptr, issues); });
            break;
        }
        case Kind::Asset: {
            const JsonValue& name = *doc->root.Find("asset");
            const RecordInfo* info = name.IsString() ? Registry::Get().FindAsset(name.AsString()) : nullptr;
            if (!info) {
                issues.push_back(
                    At(*doc, name, "/asset", "expected a data asset type name, found " + detail::Found(name)));
                break;
            }
            // ContentPathOf returns the file unchanged when it lies outside the folder. Inside,
            // the ordinary loader does the work, and a good asset stays cached.
            if (const std::string path = ContentPathOf(file); path != file) {
                LoadAssetIn(engine, info->type, path);
            } else {
                // Outside the content folder: read it without keeping it.
                std::shared_ptr<void> data = info->create();
                TreeBuilder b(*engine, *doc, issues, false);
                detail::ReadRecord(*info, data.get(), doc->root, b, "");
            }
            break;
        }
        case Kind::Unknown:
            issues.push_back(At(*doc, doc->root, "",
                                "expected an object with the key \"scene\", \"template\" or \"asset\", found " +
                                    detail::Found(doc->root)));
            break;
        }
    } catch (const ContentError& e) {
        // Added after what was collected before the throw, so neither set of faults is lost.
        for (const ContentIssue& i : e.issues()) issues.push_back(i);
    }
    return issues;
}

}  // namespace Content
}  // namespace phx
