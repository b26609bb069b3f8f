#pragma once
// Multicast events.
//
// Guarantees: Raise calls the subscribers of the list as it stood when the raise began, in
// subscription order, and does nothing when the list is empty. Subscribe appends (duplicates are
// kept and each is called); Unsubscribe removes the last equal occurrence. A subscriber is an object
// plus one of its operations; two are equal when both are, however the object's pointer was typed
// (a derived pointer and a base pointer to the same object name the same subscriber).
// - A subscriber that is a component is kept with its handle: once the component has been destroyed
//   a raise skips it, unsubscribed or not (its entry is dropped later, as the list grows).
// - A subscriber that throws is logged with the event's name and the subscriber, and the raise goes
//   on to the others.
// - Subscribing and raising never allocate once the list has its capacity.
// - EventSubscriberCount() is the number of subscriber entries held by all events of the process.
//
// Assumes: component handles resolve through the current engine, as every handle's read does.

#include "platform/core/slot_table.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace phx {

class Component;

namespace detail {
// Subscriber entries held by every event of the process; main thread only, as events are.
inline std::size_t eventSubscriberEntries = 0;
// Defined by the engine core, so that this header needs none of it.
bool SubscriberAlive(SlotId component);
SlotId SubscriberSlot(const Component& component);
void ReportSubscriberFailure(const char* event, SlotId component, const void* target, const char* what);
}  // namespace detail

template <class... Args>
class Event {
    struct Storage {
        alignas(std::max_align_t) unsigned char bytes[2 * sizeof(void*)] = {};
    };

public:
    Event() = default;
    // The name is what a failing subscriber's log line names (a string that outlives the event).
    explicit Event(const char* name) : name_(name) {}
    // A copy shares the list until either side changes it; each side counts its own entries.
    Event(const Event& o) : list_(o.list_), name_(o.name_) { detail::eventSubscriberEntries += Count(); }
    Event(Event&& o) noexcept : list_(std::move(o.list_)), name_(o.name_) {}
    Event& operator=(const Event& o) {
        if (this != &o) {
            detail::eventSubscriberEntries -= Count();
            list_ = o.list_;
            name_ = o.name_;
            detail::eventSubscriberEntries += Count();
        }
        return *this;
    }
    Event& operator=(Event&& o) noexcept {
        if (this != &o) {
            detail::eventSubscriberEntries -= Count();
            list_ = std::move(o.list_);
            name_ = o.name_;
        }
        return *this;
    }
    ~Event() { detail::eventSubscriberEntries -= Count(); }

    struct Subscriber {
        void* target = nullptr;  // the object, as a pointer to the class that declares the operation
        void (*call)(void* target, const Storage& op, Args... args) = nullptr;
        Storage op;
        SlotId component;  // the subscriber's handle when it is a component, else null

        bool operator==(const Subscriber& o) const {
            return target == o.target && call == o.call && std::memcmp(op.bytes, o.op.bytes, sizeof op.bytes) == 0;
        }
    };

    // An operation of an object: obj->method(args...).
    template <class T, class M>
    static Subscriber Make(T* obj, M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(Storage::bytes));
        using Owner = typename MemberOf<M>::type;
        Owner* owner = const_cast<Owner*>(static_cast<const Owner*>(obj));  // the same however obj was typed
        Subscriber s;
        s.target = owner;
        std::memcpy(s.op.bytes, &method, sizeof(M));
        s.call = &CallMember<Owner, M>;
        if constexpr (std::is_base_of_v<Component, std::remove_cv_t<T>>) {
            if (obj) s.component = detail::SubscriberSlot(*obj);
        }
        return s;
    }

    // A callable object that outlives its subscription (a test's lambda, a routine's local).
    // Its address is its identity.
    template <class F>
    static Subscriber MakeCallable(F* callable) {
        Subscriber s;
        s.target = callable;
        s.call = [](void* target, const Storage&, Args... args) { (*static_cast<F*>(target))(args...); };
        return s;
    }

    template <class T, class M>
    void Subscribe(T* obj, M method) {
        Subscribe(Make(obj, method));
    }
    template <class T, class M>
    void Unsubscribe(T* obj, M method) {
        Unsubscribe(Make(obj, method));
    }
    template <class F>
    void SubscribeCallable(F* callable) {
        Subscribe(MakeCallable(callable));
    }
    template <class F>
    void UnsubscribeCallable(F* callable) {
        Unsubscribe(MakeCallable(callable));
    }

    void Subscribe(const Subscriber& s) {
        auto& l = Mutable();
        // Before the list would grow, entries of destroyed components go: amortised, a list of
        // subscribers that die without unsubscribing stays as long as its live part.
        if (l.size() == l.capacity()) DropDead(l);
        l.push_back(s);
        ++detail::eventSubscriberEntries;
    }

    void Unsubscribe(const Subscriber& s) {
        if (!list_) return;
        auto it = std::find(list_->rbegin(), list_->rend(), s);
        if (it == list_->rend()) return;
        const auto index = std::distance(list_->begin(), it.base()) - 1;
        auto& l = Mutable();
        l.erase(l.begin() + index);
        --detail::eventSubscriberEntries;
    }

    void Raise(Args... args) const {
        if (!list_ || list_->empty()) return;
        std::shared_ptr<std::vector<Subscriber>> held = list_;  // the list as it stood
        for (const Subscriber& s : *held) {
            if (!s.component.IsNull() && !detail::SubscriberAlive(s.component)) continue;
            try {
                s.call(s.target, s.op, args...);
            } catch (const std::exception& e) {
                detail::ReportSubscriberFailure(name_, s.component, s.target, e.what());
            } catch (...) {
                detail::ReportSubscriberFailure(name_, s.component, s.target, "unknown error");
            }
        }
    }

    bool HasSubscribers() const { return list_ && !list_->empty(); }
    std::size_t Count() const { return list_ ? list_->size() : 0; }
    void Clear() {
        detail::eventSubscriberEntries -= Count();
        list_.reset();
    }
    const char* name() const { return name_; }

private:
    // One trampoline per class and operation type, whatever type the subscriber's pointer had.
    template <class Owner, class M>
    static void CallMember(void* target, const Storage& op, Args... args) {
        M m;
        std::memcpy(&m, op.bytes, sizeof(M));
        (static_cast<Owner*>(target)->*m)(args...);
    }

    template <class M>
    struct MemberOf;
    template <class C, class R, class... P>
    struct MemberOf<R (C::*)(P...)> {
        using type = C;
    };
    template <class C, class R, class... P>
    struct MemberOf<R (C::*)(P...) const> {
        using type = C;
    };

    static void DropDead(std::vector<Subscriber>& l) {
        const std::size_t before = l.size();
        l.erase(std::remove_if(
                    l.begin(), l.end(),
                    [](const Subscriber& s) { return !s.component.IsNull() && !detail::SubscriberAlive(s.component); }),
                l.end());
        detail::eventSubscriberEntries -= before - l.size();
    }

    std::vector<Subscriber>& Mutable() {
        if (!list_)
            list_ = std::make_shared<std::vector<Subscriber>>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<std::vector<Subscriber>>(*list_);
        return *list_;
    }

    std::shared_ptr<std::vector<Subscriber>> list_;
    const char* name_ = "an event";
};

// Subscriber entries of every event in the process, including entries of destroyed components
// that have not been dropped yet.
inline std::size_t EventSubscriberCount() { return detail::eventSubscriberEntries; }

}  // namespace phx
