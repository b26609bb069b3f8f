#pragma once
// Wired events: lists of calls that content sets up (a target object, a component type on it, an
// operation name, optionally one constant argument), plus listeners that code adds.
//
// Guarantees: calls are resolved once, against the registry, when their scene or template is built
// (Engine::Build resolves every call added inside it before creation moments run); a name that does
// not exist is a clear error naming the call's place. Invoking calls the targets in order; a target
// whose object or component has been destroyed is skipped. A call without a constant passes the
// event's own arguments to the operation (which must take them); a call with one passes it.
// Listeners added or removed while the event runs take effect from its next invocation.
//
// Data: the calls in a vector; the listeners in a copy-on-write list, so an invocation holds the
// list it started with (no copy unless a listener changes it meanwhile).

#include "platform/content/field_kind.h"
#include "platform/content/registry.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace phx {

struct WiredCall {
    ObjectRef target;
    std::string componentType;
    std::string operation;
    std::optional<Value> argument;
    std::string where;  // where content wrote it (a file and JSON pointer), for errors

    // Filled by Resolve.
    ComponentHandle component;
    const OperationInfo* op = nullptr;
};

// Resolves one call; false with a message naming the missing name.
bool ResolveWiredCall(WiredCall& call, std::string& error);

class WiringSystem;

class WiredEventBase {
public:
    WiredEventBase() = default;
    // A copy made inside a build (a component's list of events growing, say) resolves with it.
    WiredEventBase(const WiredEventBase& o) : calls_(o.calls_), listeners_(o.listeners_) { WatchIfUnresolved(); }
    WiredEventBase& operator=(const WiredEventBase& o) {
        calls_ = o.calls_;
        listeners_ = o.listeners_;
        WatchIfUnresolved();
        return *this;
    }
    virtual ~WiredEventBase();

    // A content-made call, resolved when the surrounding build ends (or by Resolve).
    void AddCall(ObjectRef target, std::string componentType, std::string operation,
                 std::optional<Value> argument = std::nullopt, std::string where = {});
    // Resolves every unresolved call; false with every error, one a line.
    bool Resolve(std::string& errors);
    std::size_t callCount() const { return calls_.size(); }
    const std::vector<WiredCall>& calls() const { return calls_; }
    std::size_t listenerCount() const { return listeners_ ? listeners_->size() : 0; }
    void RemoveAllListeners() { listeners_.reset(); }

protected:
    friend class WiringSystem;
    using Listener = std::function<void(std::span<const Value>)>;
    void InvokeCalls(std::span<const Value> args);
    void AddListenerFn(Listener listener);
    void WatchIfUnresolved();
    std::vector<WiredCall> calls_;
    std::shared_ptr<std::vector<Listener>> listeners_;
    WiringSystem* pendingIn_ = nullptr;  // the engine service that resolves it when its build ends
};

template <class... Args>
class WiredEvent : public WiredEventBase {
public:
    // Code listeners get the event's arguments.
    template <class F>
    void AddListener(F&& fn) {
        AddListenerFn([f = std::forward<F>(fn)](std::span<const Value> values) mutable {
            CallWith(f, values, std::index_sequence_for<Args...>{});
        });
    }

    void Invoke(Args... args) {
        if constexpr (sizeof...(Args) == 0) {
            InvokeCalls({});
        } else {
            const std::array<Value, sizeof...(Args)> values{ArgCodec<Args>::To(args)...};
            InvokeCalls(values);
        }
    }

private:
    template <class F, std::size_t... I>
    static void CallWith(F& f, std::span<const Value> values, std::index_sequence<I...>) {
        (void)values;  // unused for an event without arguments
        f(Unpack<Args>(values[I])...);
    }
    template <class A>
    static decltype(auto) Unpack(const Value& v) {
        using D = Decay<A>;
        if constexpr (std::is_base_of_v<Component, D>) {
            return *dynamic_cast<D*>(std::get<ComponentHandle>(v).get());
        } else {
            D out{};
            FieldKind<D>::From(v, out);
            return out;
        }
    }
};

// Content writes a wired event as a list of calls:
//   [{"target": "/Gate/Lamp", "component": "Light", "operation": "SwitchOn"}]
// with an optional "argument" constant. ReadWiredCalls reads them as the loader meets them: each
// call must name an object the file reaches, a registered component type that object has, an
// operation of that type and, when given, an argument of its one parameter's kind; a call with a
// fault is reported at its place and left out. `file` names the calls' place for later messages;
// `seen`, when set, hears of every call wired (a check's summary).
using WiredCallSeen =
    std::function<void(const std::string& component, const std::string& operation, GameObject& target)>;
bool ReadWiredCalls(WiredEventBase& event, const JsonValue& calls, const std::string& pointer, ContentContext& context,
                    const std::string& file, const WiredCallSeen& seen);

template <class... A>
struct FieldKind<WiredEvent<A...>> {
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Wired;
    static std::string Expected() {
        return "a list of calls {\"target\": path, \"component\": type, \"operation\": name}";
    }
    static bool Read(const JsonValue& v, WiredEvent<A...>& out, ContentContext& ctx, const std::string& p) {
        return ctx.Wire(out, v, p);
    }
};

}  // namespace phx
