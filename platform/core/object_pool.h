#pragma once
// The memory of game objects and components: slabs by size class instead of one heap block each.
//
// A crowd's objects and components are made in bursts and walked in creation order every frame;
// from slabs, the ones of a size lie side by side in that order (the frame's walks read memory
// in stride instead of jumping across the heap), and none carries the heap's own header.
//
// Guarantees:
// - Allocate(size, align) gives memory for one object of that size and alignment; Free takes it back
//   with the same size and alignment (the sized delete of the class passes them). Sizes above
//   kLargest, or alignments a class cannot keep, go to the global heap.
// - A freed block is reused by the next allocation of its class. A class whose blocks are all free
//   again gives its slabs back, so an engine that ends leaves nothing behind.
// - Allocating and freeing allocate nothing while a class has room; a new slab is one allocation.
// - Built with AddressSanitizer, everything goes to the global heap, so its checks see every block.
//
// Assumes: blocks are freed on the thread that allocated them (each thread has its own slabs).

#include <cstddef>

namespace phx::object_pool {

inline constexpr std::size_t kLargest = 1024;

void* Allocate(std::size_t size, std::size_t align);
void Free(void* p, std::size_t size, std::size_t align) noexcept;

// Blocks handed out and not yet freed, over every class (for tests).
std::size_t LiveBlocks();

}  // namespace phx::object_pool
