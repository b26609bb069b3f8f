// Game objects and components from slabs by size.

#include "platform/core/engine.h"
#include "platform/core/object_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace phx;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // AddressSanitizer sees every block on the global heap
#else
constexpr bool kPooled = true;
#endif

struct Marker : Component {
    int value = 0;
};

}  // namespace

// A burst of copies lies side by side in creation order, objects keep their 64-byte alignment, a
// freed block is the next one handed out, and an engine that ends gives every block back.
TEST(ObjectPool, ABurstLiesInOrderAndAnEndedEngineGivesItAllBack) {
    if (!kPooled) GTEST_SKIP() << "built with AddressSanitizer: the global heap holds every block";
    const std::size_t before = object_pool::LiveBlocks();
    {
        Engine e;
        std::vector<GameObject*> objects;
        std::vector<Marker*> markers;
        e.Build([&] {
            for (int i = 0; i < 200; ++i) {
                objects.push_back(&e.CreateObject("soldier"));
                markers.push_back(&objects.back()->AddComponent<Marker>());
            }
        });
        int adjacent = 0;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects[i]) % 64, 0u);
            if (i > 0 &&
                reinterpret_cast<char*>(markers[i]) - reinterpret_cast<char*>(markers[i - 1]) ==
                    static_cast<std::ptrdiff_t>((sizeof(Marker) + 15) / 16 * 16))
                ++adjacent;
        }
        EXPECT_GE(adjacent, 190);  // all but the steps from one slab to the next
        EXPECT_GE(object_pool::LiveBlocks(), before + 400);

        GameObject* gone = objects[57];
        e.Destroy(*gone);
        e.StepFrames(1);
        EXPECT_EQ(&e.CreateObject("again"), gone);
    }
    EXPECT_EQ(object_pool::LiveBlocks(), before);
}
