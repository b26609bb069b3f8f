#pragma once
// Multicast events.
//
// Guarantees: Raise calls the subscribers of the list as it stood when the raise began, in
// subscription order, and does nothing when the list is empty. Subscribe appends (duplicates are
// kept and each is called); Unsubscribe removes the last equal occurrence. A subscriber is an object
// plus one of its operations; two are equal when both are.
//
// Data: a subscriber is three plain words (object, trampoline, the member pointer's bytes), so
// subscribing and raising never allocate once the list has its capacity. The list is shared
// copy-on-write: a raise holds the list it started with, and a change during that raise copies it.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace phx {

template <class... Args>
class Event {
    struct Storage {
        alignas(std::max_align_t) unsigned char bytes[2 * sizeof(void*)] = {};
    };

public:
    struct Subscriber {
        void* target = nullptr;
        void (*call)(void* target, const Storage& op, Args... args) = nullptr;
        Storage op;

        bool operator==(const Subscriber& o) const {
            return target == o.target && call == o.call && std::memcmp(op.bytes, o.op.bytes, sizeof op.bytes) == 0;
        }
    };

    // An operation of an object: obj->method(args...).
    template <class T, class M>
    static Subscriber Make(T* obj, M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(Storage::bytes));
        Subscriber s;
        s.target = const_cast<void*>(static_cast<const void*>(obj));
        std::memcpy(s.op.bytes, &method, sizeof(M));
        s.call = [](void* target, const Storage& op, Args... args) {
            M m;
            std::memcpy(&m, op.bytes, sizeof(M));
            (static_cast<T*>(target)->*m)(args...);
        };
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

    void Subscribe(const Subscriber& s) { Mutable().push_back(s); }

    void Unsubscribe(const Subscriber& s) {
        if (!list_) return;
        auto it = std::find(list_->rbegin(), list_->rend(), s);
        if (it == list_->rend()) return;
        const auto index = std::distance(list_->begin(), it.base()) - 1;
        auto& l = Mutable();
        l.erase(l.begin() + index);
    }

    void Raise(Args... args) const {
        if (!list_ || list_->empty()) return;
        std::shared_ptr<std::vector<Subscriber>> held = list_;  // the list as it stood
        for (const Subscriber& s : *held) s.call(s.target, s.op, args...);
    }

    bool HasSubscribers() const { return list_ && !list_->empty(); }
    std::size_t Count() const { return list_ ? list_->size() : 0; }
    void Clear() { list_.reset(); }

private:
    std::vector<Subscriber>& Mutable() {
        if (!list_)
            list_ = std::make_shared<std::vector<Subscriber>>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<std::vector<Subscriber>>(*list_);
        return *list_;
    }

    std::shared_ptr<std::vector<Subscriber>> list_;
};

}  // namespace phx
