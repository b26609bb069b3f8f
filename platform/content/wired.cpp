/*
 * Turns calls named by text into direct component operations and runs them. Content enters through
 * ReadWiredCalls, which checks each call against the registry and hands only the names to AddCall;
 * code may call AddCall directly. While an engine is building, the event is put on that engine's
 * WiringSystem list, and BuildEnded resolves it; otherwise InvokeCalls resolves on first use. A
 * null op is the mark of an unresolved call throughout. Event and system point at each other
 * without owning, so whichever goes first must clear the other's pointer.
 */
#include "platform/content/wired.h"

#include "platform/content/json.h"
#include "platform/core/log.h"

#include <algorithm>

namespace phx {

namespace {
// Calls added by code may carry no place, so the names stand in for it, as in "wired call
// Light.SwitchOn".
std::string Place(const WiredCall& call) {
    return call.where.empty() ? "wired call " + call.componentType + "." + call.operation : call.where;
}

// The widening goes one way: an Int constant passes for a Float parameter, but a Float is refused
// for an Int one. None is accepted as an absent object or component.
bool Compatible(ValueType want, ValueType have) {
    return want == have || (want == ValueType::Float && have == ValueType::Int) ||
        ((want == ValueType::Object || want == ValueType::Component) && have == ValueType::None);
}
}  // namespace

// The component and op are written only after every check has passed, so a failed call stays
// unresolved and can be tried again later.
bool ResolveWiredCall(WiredCall& call, std::string& error) {
    GameObject* target = call.target.get();
    if (!target) {
        error = Place(call) + ": the target object does not exist";
        return false;
    }
    const TypeInfo* type = Registry::Get().Find(call.componentType);
    if (!type) {
        error = Place(call) + ": there is no component type '" + call.componentType + "'";
        return false;
    }
    Component* found = nullptr;
    // The match is on the exact dynamic type, so a component of a derived class does not count.
    // With several of the same type on the object, the first in its list is taken.
    for (Component* c : target->components())
        if (c && std::type_index(typeid(*c)) == type->type) {
            found = c;
            break;
        }
    if (!found) {
        error = Place(call) + ": object '" + target->name() + "' has no " + call.componentType + " component";
        return false;
    }
    const OperationInfo* op = type->FindOperation(call.operation);
    if (!op) {
        std::string names;
        for (const auto& o : type->operations) names += (names.empty() ? "" : ", ") + o.name;
        error = Place(call) + ": " + call.componentType + " has no operation '" + call.operation + "'" +
            (names.empty() ? " (it has none)" : " (it has: " + names + ")");
        return false;
    }
    // Only a constant can be checked here. Without one, the parameters are met by the event's own
    // arguments at invocation.
    if (call.argument) {
        if (op->parameters.size() != 1) {
            error =
                Place(call) + ": " + call.componentType + "." + call.operation + " takes no argument, but one is given";
            return false;
        }
        if (!Compatible(op->parameters[0], TypeOf(*call.argument))) {
            error = Place(call) + ": " + call.componentType + "." + call.operation + " takes a " +
                ValueTypeName(op->parameters[0]) + ", not " + DescribeValue(*call.argument);
            return false;
        }
    }
    // The component is kept as a handle that turns absent when its target is destroyed, but op is
    // a bare pointer, so the operation info must outlive the call.
    call.component = ComponentHandle{Ref<Component>(found).id()};
    call.op = op;
    return true;
}

// One engine's wired events whose calls were added inside its open build; they resolve when the
// outermost build ends, before creation moments run.
class WiringSystem final : public EngineSystem {
public:
    explicit WiringSystem(Engine& engine) : engine_(engine) {}
    // Events can outlive the engine's service. Without this, their destructors would call Forget
    // on a system that is gone.
    ~WiringSystem() override {
        for (const Pending& p : pending_) p.event->pendingIn_ = nullptr;
    }

    // An event sits on one system's list at most, and once on it, however many calls it gains. A
    // repeated Watch keeps the first entry with its build number; a move to another system leaves
    // the old list first.
    void Watch(WiredEventBase& event) {
        if (event.pendingIn_ == this) return;
        if (event.pendingIn_) event.pendingIn_->Forget(event);
        event.pendingIn_ = this;
        pending_.push_back({&event, engine_.openBuild()});
    }

    // Must run before a watched event's memory goes, because the list holds raw pointers that
    // BuildEnded follows.
    void Forget(WiredEventBase& event) {
        pending_.erase(
            std::remove_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.event == &event; }),
            pending_.end());
        event.pendingIn_ = nullptr;
    }

    // The events of the build that ends; those of a build parked meanwhile wait for theirs.
    void BuildEnded() override {
        const std::uint64_t build = engine_.openBuild();
        std::vector<WiredEventBase*> events;
        std::size_t w = 0;
        // Splits the list in one pass, keeping the order of what stays. With builds 3, 4, 3 and
        // build 3 ending, the first and third events are collected, the second moves to place 0
        // and the list shrinks to one.
        for (const Pending& p : pending_) {
            if (p.build == build) {
                events.push_back(p.event);
                p.event->pendingIn_ = nullptr;
            } else {
                pending_[w++] = p;
            }
        }
        pending_.resize(w);
        // Resolving starts only once the list is settled and the events are detached, so an event
        // that fails is not left waiting. Its errors are reported and the remaining events are
        // still resolved.
        for (WiredEventBase* e : events) {
            std::string errors;
            if (!e->Resolve(errors)) engine_.ReportBuildError(errors);
        }
    }

private:
    // The build number tells nested or parked builds apart, since entries of several can be on the
    // list together.
    struct Pending {
        WiredEventBase* event;
        std::uint64_t build;
    };
    Engine& engine_;
    std::vector<Pending> pending_;
};

namespace {

// The initializer runs for its side effect: it registers the factory that gives an engine its own
// WiringSystem.
const bool kRegistered = [] {
    RegisterEngineSystem("wiring", 0, [](Engine& e) { return std::make_unique<WiringSystem>(e); });
    return true;
}();

// The engine a call belongs to: its target's, else the one running now.
Engine* EngineOf(const WiredCall& call) {
    if (GameObject* o = call.target.get()) return &o->engine();
    return Engine::Current();
}

// With no engine or no open build nothing is queued, and the call waits for Resolve or the first
// invocation.
void WatchIn(Engine* e, WiredEventBase& event) {
    if (!e || !e->building()) return;
    if (WiringSystem* w = e->system<WiringSystem>()) w->Watch(event);
}

}  // namespace

WiredEventBase::~WiredEventBase() {
    if (pendingIn_) pendingIn_->Forget(*this);
}

// The empty handle and null op at the end of the new entry mark it unresolved. The engine is
// looked up from the stored entry because the texts have been moved out of the parameters.
void WiredEventBase::AddCall(ObjectRef target, std::string componentType, std::string operation,
                             std::optional<Value> argument, std::string where) {
    calls_.push_back(
        {target, std::move(componentType), std::move(operation), std::move(argument), std::move(where), {}, nullptr});
    WatchIn(EngineOf(calls_.back()), *this);
}

// Copies do not take over the source's pendingIn_, so they must queue themselves. One unresolved
// call is enough, since the whole event is watched and Resolve goes through all its calls.
void WiredEventBase::WatchIfUnresolved() {
    for (const auto& call : calls_)
        if (!call.op) {
            WatchIn(EngineOf(call), *this);
            return;
        }
}

// Calls already resolved are skipped, so repeating this is harmless. A failure does not stop the
// loop, which lets one pass collect the errors of every bad call.
bool WiredEventBase::Resolve(std::string& errors) {
    bool ok = true;
    for (auto& call : calls_) {
        if (call.op) continue;
        std::string error;
        if (!ResolveWiredCall(call, error)) {
            ok = false;
            errors += (errors.empty() ? "" : "\n") + error;
        }
    }
    return ok;
}

void WiredEventBase::InvokeCalls(std::span<const Value> args) {
    // Indexing with the size read afresh matters: an operation may add calls to this event, which
    // can move the vector's storage. Calls appended that way are reached in the same run.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        WiredCall& call = calls_[i];
        if (!call.op) {
            // Calls made in code outside a build resolve on first use.
            std::string error;
            // A target that is gone is passed over silently, while a wrong name is logged. As op
            // stays null after a failure, the same error is logged again at each invocation.
            if (!call.target.get() || !ResolveWiredCall(call, error)) {
                if (call.target.get()) log::Error(error);
                continue;
            }
        }
        Component* c = call.component.get();
        if (!c) continue;
        try {
            // The constant wins over the event's arguments. An operation without parameters gets
            // an empty span, so an event that carries values can still drive a plain SwitchOn.
            if (call.argument) {
                call.op->invoke(*c, std::span<const Value>(&*call.argument, 1));
            } else if (call.op->parameters.empty()) {
                call.op->invoke(*c, {});
            } else {
                call.op->invoke(*c, args);
            }
        } catch (const std::exception& e) {
            log::Error(Place(calls_[i]) + " failed: " + e.what());  // the call may have added calls
        }
    }
    if (!listeners_) return;
    // The list as it stood: listeners that change it affect the next invocation.
    const std::shared_ptr<std::vector<Listener>> held = listeners_;
    for (Listener& listener : *held) {
        try {
            listener(args);
        } catch (const std::exception& e) {
            log::Error(std::string("A wired event listener failed: ") + e.what());
        }
    }
}

// A count above one means a running invocation or a copied event shares the list, so it is cloned
// before the change. A sole owner appends in place.
void WiredEventBase::AddListenerFn(Listener listener) {
    if (!listeners_)
        listeners_ = std::make_shared<std::vector<Listener>>();
    else if (listeners_.use_count() > 1)
        listeners_ = std::make_shared<std::vector<Listener>>(*listeners_);
    listeners_->push_back(std::move(listener));
}

// ---------------------------------------------------------------------------------------------
// The reader of wired calls in content files

namespace {

// A call's constant argument, read as the one parameter of its operation wants it.
std::optional<Value> Argument(ValueType type, const JsonValue& v, const std::string& p, ContentContext& ctx) {
    // The constant is stored under the parameter's own kind, so the later check in
    // ResolveWiredCall compares like with like. An empty result means the value was refused and
    // the call must be dropped.
    switch (type) {
    case ValueType::Bool: {
        bool b = false;
        if (FieldKind<bool>::Read(v, b, ctx, p)) return Value(b);
        return std::nullopt;
    }
    case ValueType::Int: {
        int i = 0;
        if (FieldKind<int>::Read(v, i, ctx, p)) return Value(i);
        return std::nullopt;
    }
    case ValueType::Float: {
        float f = 0;
        if (FieldKind<float>::Read(v, f, ctx, p)) return Value(f);
        return std::nullopt;
    }
    case ValueType::String: {
        std::string s;
        if (FieldKind<std::string>::Read(v, s, ctx, p)) return Value(s);
        return std::nullopt;
    }
    case ValueType::Vec2: {
        Vec2 x;
        if (FieldKind<Vec2>::Read(v, x, ctx, p)) return Value(x);
        return std::nullopt;
    }
    case ValueType::Vec3: {
        Vec3 x;
        if (FieldKind<Vec3>::Read(v, x, ctx, p)) return Value(x);
        return std::nullopt;
    }
    case ValueType::Color: {
        Color x;
        if (FieldKind<Color>::Read(v, x, ctx, p)) return Value(x);
        return std::nullopt;
    }
    case ValueType::Object: {
        ObjectRef x;
        if (FieldKind<ObjectRef>::Read(v, x, ctx, p)) return Value(x);
        return std::nullopt;
    }
    default:
        ctx.Error(v, p, std::string("an argument of kind ") + ValueTypeName(type) + " cannot be written in content");
        return std::nullopt;
    }
}

bool ReadWiredCall(WiredEventBase& event, const JsonValue& d, const std::string& p, ContentContext& ctx,
                   const std::string& file, const WiredCallSeen& seen) {
    static const std::vector<std::string> keys = {"target", "component", "operation", "argument"};
    if (!d.IsObject())
        return detail::Mismatch(ctx, d, p, "a call {\"target\": path, \"component\": type, \"operation\": name}");
    bool ok = true;
    // An unknown key does not end the checks, so writing "op" for "operation" reports both the
    // stray key and the missing one.
    for (const JsonMember& m : d.members())
        if (std::find(keys.begin(), keys.end(), m.key) == keys.end()) {
            ctx.Error(KeyValue(m), JsonPointer(p, m.key),
                      "a call has no key '" + m.key + "' (expected one of: " + NameList(keys) + ")");
            ok = false;
        }
    const JsonValue* target = d.Find("target");
    const JsonValue* component = d.Find("component");
    const JsonValue* operation = d.Find("operation");
    for (auto [v, key] : {std::pair{target, "target"}, {component, "component"}, {operation, "operation"}})
        if (!v) {
            ctx.Error(d, p, std::string("a call needs a \"") + key + "\"");
            ok = false;
        } else if (!v->IsString()) {
            detail::Mismatch(ctx, *v, JsonPointer(p, key), "a text");
            ok = false;
        }
    // Past this point all three values are known to be present and texts, which the dereferences
    // and AsString calls below rely on.
    if (!ok) return false;
    GameObject* o = ctx.ResolveObject(*target, JsonPointer(p, "target"));
    if (!o) return false;
    const TypeInfo* info = Registry::Get().Find(component->AsString());
    if (!info) {
        ctx.Error(*component, JsonPointer(p, "component"),
                  "there is no component type '" + component->AsString() + "'");
        return false;
    }
    // The same exact-type test as in ResolveWiredCall, made here so that the error can point at
    // the "component" value in the content.
    bool has = false;
    for (Component* c : o->components())
        if (c && std::type_index(typeid(*c)) == info->type) has = true;
    if (!has) {
        ctx.Error(*component, JsonPointer(p, "component"),
                  "the target '" + o->name() + "' has no " + info->name + " component");
        return false;
    }
    const OperationInfo* op = info->FindOperation(operation->AsString());
    if (!op) {
        std::vector<std::string> names;
        for (const OperationInfo& k : info->operations) names.push_back(k.name);
        ctx.Error(*operation, JsonPointer(p, "operation"),
                  info->name + " has no operation '" + operation->AsString() + "'" +
                      (names.empty() ? " (it has none)" : " (expected one of: " + NameList(names) + ")"));
        return false;
    }
    // Left empty when the key is absent, which later means that the event's own arguments are
    // passed on.
    std::optional<Value> argument;
    if (const JsonValue* a = d.Find("argument")) {
        const std::string ap = JsonPointer(p, "argument");
        if (op->parameters.size() != 1) {
            ctx.Error(*a, ap, info->name + "." + op->name + " takes no argument");
            return false;
        }
        argument = Argument(op->parameters[0], *a, ap, ctx);
        if (!argument) return false;
    }
    if (seen) seen(info->name, op->name, *o);
    // Only names are handed over; the operation found above is looked up again on resolving. The
    // place is built like "a.json:12:5: at /calls/0", from file, line, column and pointer.
    event.AddCall(*o, info->name, op->name, std::move(argument),
                  file + ":" + std::to_string(d.line()) + ":" + std::to_string(d.column()) + ": at " + p);
    return true;
}

}  // namespace

bool ReadWiredCalls(WiredEventBase& event, const JsonValue& calls, const std::string& pointer, ContentContext& context,
                    const std::string& file, const WiredCallSeen& seen) {
    if (!calls.IsArray()) return detail::Mismatch(context, calls, pointer, FieldKind<WiredEvent<>>::Expected());
    bool ok = true;
    // A bad entry does not stop the rest. Of three calls with a faulty second, the first and third
    // are wired and the result is false.
    for (std::size_t i = 0; i < calls.items().size(); ++i)
        if (!ReadWiredCall(event, calls.items()[i], JsonPointer(pointer, i), context, file, seen)) ok = false;
    return ok;
}

}  // namespace phx
