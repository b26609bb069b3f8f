#include "platform/core/object_pool.h"

#include <new>
#include <vector>

// Each class is a free list threaded through its free blocks, a bump range in its newest slab and
// the list of its slabs. Slabs are aligned to 64, and a class's block size is a multiple of 16, so a
// class whose size is a multiple of 64 keeps 64-byte alignment (game objects ask for that).

#if defined(__SANITIZE_ADDRESS__)
#define PHX_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PHX_POOL_OFF 1
#endif
#endif
#ifndef PHX_POOL_OFF
#define PHX_POOL_OFF 0
#endif

namespace phx::object_pool {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kLargest / kGrain + 1;
constexpr std::size_t kSlabAlign = 64;
constexpr std::size_t kSlabBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
    std::vector<void*> slabs;
    std::size_t live = 0;
};

struct Pools {
    SizeClass classes[kClasses];
    std::size_t live = 0;
};

Pools& Mine() {
    // Never destroyed: objects of static lifetime may still give blocks back at exit.
    thread_local Pools* pools = new Pools;
    return *pools;
}

bool Pooled(std::size_t size, std::size_t align) {
    if (PHX_POOL_OFF || size == 0 || size > kLargest) return false;
    const std::size_t block = (size + kGrain - 1) / kGrain * kGrain;
    return align <= kGrain || (align <= kSlabAlign && block % align == 0);
}

void* Global(std::size_t size, std::size_t align) {
    return align > __STDCPP_DEFAULT_NEW_ALIGNMENT__ ? ::operator new(size, std::align_val_t(align))
                                                    : ::operator new(size);
}

}  // namespace

void* Allocate(std::size_t size, std::size_t align) {
    if (!Pooled(size, align)) return Global(size, align);
    Pools& pools = Mine();
    const std::size_t index = (size + kGrain - 1) / kGrain;
    const std::size_t block = index * kGrain;
    SizeClass& c = pools.classes[index];
    void* p;
    if (c.free) {
        p = c.free;
        c.free = c.free->next;
    } else {
        if (c.bump == c.end) {
            const std::size_t bytes = (kSlabBytes + block - 1) / block * block;
            if (c.slabs.size() == c.slabs.capacity()) c.slabs.reserve(c.slabs.empty() ? 8 : c.slabs.size() * 2);
            char* slab = static_cast<char*>(::operator new(bytes, std::align_val_t(kSlabAlign)));
            c.slabs.push_back(slab);
            c.bump = slab;
            c.end = slab + bytes;
        }
        p = c.bump;
        c.bump += block;
    }
    ++c.live;
    ++pools.live;
    return p;
}

void Free(void* p, std::size_t size, std::size_t align) noexcept {
    if (!p) return;
    if (!Pooled(size, align)) {
        if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(p, std::align_val_t(align));
        else
            ::operator delete(p);
        return;
    }
    Pools& pools = Mine();
    SizeClass& c = pools.classes[(size + kGrain - 1) / kGrain];
    --pools.live;
    if (--c.live == 0) {
        // Every block of the class is back: its slabs go back too.
        for (void* slab : c.slabs) ::operator delete(slab, std::align_val_t(kSlabAlign));
        c.slabs.clear();
        c.slabs.shrink_to_fit();
        c.free = nullptr;
        c.bump = c.end = nullptr;
        return;
    }
    auto* f = static_cast<FreeBlock*>(p);
    f->next = c.free;
    c.free = f;
}

std::size_t LiveBlocks() { return Mine().live; }

}  // namespace phx::object_pool
