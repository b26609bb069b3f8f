// ServiceList: a service's dense list of its components, and PHX_ASSERT for the engine's invariants.

#include "platform/core/assert.h"
#include "platform/core/service_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace phx;

namespace {

struct Item {
    int id = 0;
    int listIndex = -1;
};
using List = ServiceList<Item, &Item::listIndex>;

std::vector<int> Ids(const List& list) {
    std::vector<int> out;
    for (Item* i : list) out.push_back(i ? i->id : -1);
    return out;
}

void ExpectIndicesKept(const List& list) {
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k]) {
            EXPECT_EQ(list[k]->listIndex, static_cast<int>(k)) << "item " << list[k]->id;
        }
}

TEST(ServiceList, RemovalMovesTheLastIntoTheGapAndKeepsEveryIndex) {
    Item items[5] = {{0}, {1}, {2}, {3}, {4}};
    List list;
    for (Item& i : items) list.Add(i);
    list.Add(items[2]);  // listed already: nothing
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3, 4}));
    list.Remove(items[1]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 4, 2, 3}));
    list.Remove(items[3]);  // the last one: nothing moves
    list.Remove(items[3]);  // not listed: nothing
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 4, 2}));
    EXPECT_EQ(items[1].listIndex, -1);
    ExpectIndicesKept(list);
    EXPECT_TRUE(list.Contains(items[4]));
    EXPECT_FALSE(list.Contains(items[3]));
    list.Add(items[1]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 4, 2, 1}));
    ExpectIndicesKept(list);
}

TEST(ServiceList, DuringAPassRemovalsLeaveHolesClosedInOrderAfterIt) {
    Item items[5] = {{0}, {1}, {2}, {3}, {4}};
    List list;
    for (Item& i : items) list.Add(i);
    list.BeginPass();
    list.Remove(items[1]);
    list.Remove(items[3]);
    Item late{9};
    list.Add(late);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, -1, 2, -1, 4, 9}));
    EXPECT_EQ(list.count(), 4u);
    list.BeginPass();  // nested: closed by the outer end only
    list.EndPass();
    EXPECT_EQ(list.size(), 6u);
    list.EndPass();
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 4, 9}));
    ExpectIndicesKept(list);
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(items[0].listIndex, -1);
}

#ifndef NDEBUG
TEST(AssertDeathTest, ABrokenInvariantStopsTheProgramSayingWhere) {
    EXPECT_DEATH(PHX_ASSERT_MSG(1 + 1 == 3, "arithmetic"), "engine invariant broken: 1 \\+ 1 == 3 - arithmetic");
    EXPECT_DEATH(PHX_ASSERT(false), "service_list_test.cpp");
}

// What Engine::Validate finds at a frame's end in a service's list: a sound list passes, each broken
// one aborts naming the list.
TEST(ServiceListDeathTest, ValidateNamesTheListWhoseBookkeepingBroke) {
    Item items[3] = {{0}, {1}, {2}};
    List sound;
    for (Item& i : items) sound.Add(i);
    sound.Validate("soldiers");
    EXPECT_DEATH(
        {
            List list;
            for (Item& i : items) list.Add(i);
            items[1].listIndex = 2;  // an item that believes it stands elsewhere
            list.Validate("soldiers");
        },
        "soldiers: an item's own index is not its place");
    EXPECT_DEATH(
        {
            List list;
            list.Add(items[0]);
            list.BeginPass();
            list.Validate("effects");
        },
        "effects: a pass is still open");
}
#endif

}  // namespace
