#pragma once
// Components and handles: what a game object is made of, and the handles that notice when an object
// or a component has gone.
//
// Guarantees:
// - A handle (ObjectRef, Ref<T>) gives out its pointer only while what it named lives: from the end
//   of the frame its target was destroyed in, it is absent, also after the slot has been reused and
//   after its engine has gone. Handles read through the current engine.
// - A component's lifecycle moments, routines and delayed calls follow engine.h, routines.h and
//   delayed_calls.h. Invoke and InvokeRepeating name one of the component's own operations.
// - The per-frame moments a type overrides (FixedUpdate, Update, LateUpdate) are read from its
//   member pointers when it is added; the frame walks only the components that have each.
//
// Assumes: components are made by GameObject::AddComponent (or the registry), never copied. Include
// platform/core/engine.h, which brings this header with the engine that handles read through.

#include "platform/core/delayed_calls.h"
#include "platform/core/object_pool.h"
#include "platform/core/routines.h"
#include "platform/core/slot_table.h"
#include "platform/core/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace phx {

class Engine;
class GameObject;
class Component;
class Scene;
class Collider;

// ---------------------------------------------------------------------------------------------
// Handles

// A handle to an object: absent once the object has been destroyed (from the end of that frame).
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const GameObject* object);
    ObjectRef(const GameObject& object) : ObjectRef(&object) {}

    inline GameObject* get() const;
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
    SlotId id() const { return id_; }

private:
    SlotId id_;
    GameObject* object_ = nullptr;  // given out only while the slot's generation matches
};

Component* ComponentFromSlot(SlotId id);
// Asks for the first `lines` cache lines of an object that a walk over many reaches a few visits
// later. A hint: it reads nothing, and a null pointer asks for nothing.
inline void PrefetchLines(const void* p, int lines) {
    if (!p) return;
    for (int k = 0; k < lines; ++k) __builtin_prefetch(static_cast<const char*>(p) + 64 * k);
}
namespace detail {
// Walks over lists of pointers touch one scattered object per entry; asking for the entry a few
// places ahead hides most of the wait for memory. Twelve: a step's short visits take less than a
// memory round trip each, and a crowd of thousands is in no cache nearer than the last.
inline constexpr std::size_t kPrefetchAhead = 12;
inline void Prefetch(const void* p) {
    if (!p) return;
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
}
template <class P>
inline void PrefetchAhead(const std::vector<P*>& list, std::size_t i) {
    if (i + kPrefetchAhead < list.size()) Prefetch(list[i + kPrefetchAhead]);
}
extern Engine* g_current;  // the engine whose slots handles are checked against
inline bool ComponentAlive(SlotId id);
}  // namespace detail

// A handle to a component of type T: absent once the component or its object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* component);
    Ref(const T& component) : Ref(&component) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return detail::ComponentAlive(id_) ? component_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    SlotId id() const { return id_; }
    // Where the component was, for prefetching ahead in a walk; never to be read through.
    const void* address() const { return component_; }

private:
    SlotId id_;
    T* component_ = nullptr;  // given out only while the slot's generation matches
};

// ---------------------------------------------------------------------------------------------
// Components

class Component;
namespace detail {
// A new component of type T, knowing which per-frame moments T has.
template <class T>
std::unique_ptr<Component> MakeComponent(std::unique_ptr<T> c);
}  // namespace detail

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // From slabs by size (object_pool.h): a crowd's components of a kind lie in creation order.
    static void* operator new(std::size_t size) { return object_pool::Allocate(size, alignof(std::max_align_t)); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return object_pool::Allocate(size, static_cast<std::size_t>(align));
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        object_pool::Free(p, size, alignof(std::max_align_t));
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        object_pool::Free(p, size, static_cast<std::size_t>(align));
    }

    GameObject& gameObject() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, and created: what OnEnable/OnDisable track.
    bool isActiveAndEnabled() const { return live_; }
    bool started() const { return started_; }
    bool destroyRequested() const { return destroyRequested_; }
    SlotId slot() const { return slot_; }

    // The registered type name ("Door"), or the C++ name when the type is unregistered.
    virtual std::string_view TypeName() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Waiting routines owned by this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Delayed and repeating calls of one of this component's own operations, on game time.
    template <class T>
    void Invoke(void (T::*method)(), float delay);
    template <class T>
    void InvokeRepeating(void (T::*method)(), float delay, float rate);
    template <class T>
    bool IsInvoking(void (T::*method)()) const;
    template <class T>
    void CancelInvoke(void (T::*method)());
    void CancelInvoke();  // all of this component's delayed calls
    bool IsInvoking() const;

    // Lifecycle moments. Overrides need not call the base.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}

private:
    friend class Engine;
    friend class GameObject;
    template <class T>
    friend std::unique_ptr<Component> detail::MakeComponent(std::unique_ptr<T>);
    using OpKey = std::uintptr_t;
    void ScheduleCall(ComponentCall call, OpKey key, float delay, float rate);
    template <class T>
    static ComponentCall CallOf(void (T::*method)());
    bool HasCall(OpKey key) const;
    void CancelCall(OpKey key);
    template <class T>
    static OpKey KeyOf(void (T::*method)());

    GameObject* object_ = nullptr;
    SlotId slot_;
    std::uint64_t order_ = 0;  // creation order
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startPending_ = false;
    std::uint32_t startIndex_ = 0;  // its place in the pending starts while startPending_
    // Its place in the engine's creation-ordered lists: all, FixedUpdate, Update, LateUpdate.
    std::uint32_t orderPlace_[4] = {};
    bool destroyRequested_ = false;  // its own request, or its object's
    bool destroyOwn_ = false;  // Destroy was called on this component itself
    // Which per-frame moments the type overrides; the frame walks only those lists.
    std::uint8_t moments_ = 0xff;
};

namespace detail {
enum : std::uint8_t { kFixedUpdateMoment = 1, kUpdateMoment = 2, kLateUpdateMoment = 4 };
// The per-frame moments T overrides, seen from its member pointers' class. A moment that is not
// visible from here (a private override) counts as overridden.
template <class T>
constexpr std::uint8_t MomentsOf() {
    std::uint8_t m = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kFixedUpdateMoment;
    } else {
        m |= kFixedUpdateMoment;
    }
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdateMoment;
    } else {
        m |= kUpdateMoment;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdateMoment;
    } else {
        m |= kLateUpdateMoment;
    }
    return m;
}
template <class T>
std::unique_ptr<Component> MakeComponent(std::unique_ptr<T> c) {
    c->moments_ = MomentsOf<T>();
    return c;
}
}  // namespace detail

template <class T>
Ref<T>::Ref(const T* component) {
    if (!component) return;
    id_ = static_cast<const Component*>(component)->slot();
    component_ = const_cast<T*>(component);
}

template <class T>
Component::OpKey Component::KeyOf(void (T::*method)()) {
    // Distinct operations need distinct keys; hashing the member pointer's bytes gives that.
    unsigned char bytes[sizeof(method)];
    std::memcpy(bytes, &method, sizeof(method));
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    if constexpr (sizeof(OpKey) < sizeof(h)) h ^= h >> 32;  // a 32-bit key keeps both halves' bits
    const auto key = static_cast<OpKey>(h);
    return key == 0 ? 1 : key;
}

template <class T>
ComponentCall Component::CallOf(void (T::*method)()) {
    static_assert(sizeof(method) <= sizeof(ComponentCall::op));
    ComponentCall call;
    std::memcpy(call.op, &method, sizeof(method));
    call.invoke = [](Component& self, const ComponentCall& c) {
        void (T::*m)();
        std::memcpy(&m, c.op, sizeof(m));
        (static_cast<T&>(self).*m)();
    };
    return call;
}

template <class T>
void Component::Invoke(void (T::*method)(), float delay) {
    ScheduleCall(CallOf(method), KeyOf(method), delay, -1.0f);
}

template <class T>
void Component::InvokeRepeating(void (T::*method)(), float delay, float rate) {
    ScheduleCall(CallOf(method), KeyOf(method), delay, rate);
}

template <class T>
bool Component::IsInvoking(void (T::*method)()) const {
    return HasCall(KeyOf(method));
}
template <class T>
void Component::CancelInvoke(void (T::*method)()) {
    CancelCall(KeyOf(method));
}

}  // namespace phx
