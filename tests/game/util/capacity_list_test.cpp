// The fixed-capacity list: the capacity rule on Add and Insert, the replaced inner list, the
// list interface and its errors.

#include "game/util/CapacityList.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Copies the elements out in list order, so one comparison covers both content and order.
Strings Items(const CapacityList<std::string>& l) { return Strings(l.begin(), l.end()); }

// Returns a list filled exactly to its capacity of 3, so the next Add or Insert has to drop
// something.
CapacityList<std::string> Abc() {
    CapacityList<std::string> l(3);
    l.Add("a");
    l.Add("b");
    l.Add("c");
    return l;
}

}  // namespace

TEST(CapacityList, AFullListDropsItsOldestOnAddAndTheInsertedElementOnInsertAtZero) {
    CapacityList<std::string> l = Abc();
    l.Add("d");
    EXPECT_EQ(Items(l), (Strings{"b", "c", "d"}));

    CapacityList<std::string> front = Abc();
    // The result is as if x went in first and the front was then dropped: x a b c loses x itself.
    front.Insert(0, "x");
    EXPECT_EQ(Items(front), (Strings{"a", "b", "c"}));

    CapacityList<std::string> middle = Abc();
    // By the same rule a x b c loses a, which leaves x at the front.
    middle.Insert(1, "x");
    EXPECT_EQ(Items(middle), (Strings{"x", "b", "c"}));

    CapacityList<std::string> end = Abc();
    // Position 3 equals the count and is still valid for Insert; it acts like Add.
    end.Insert(3, "x");
    EXPECT_EQ(Items(end), (Strings{"b", "c", "x"}));

    CapacityList<std::string> room(3);
    room.Insert(0, "b");
    room.Insert(0, "a");
    EXPECT_EQ(Items(room), (Strings{"a", "b"})) << "below capacity nothing is dropped";
    EXPECT_EQ(room.Capacity(), 3);
}

TEST(CapacityList, CapacityZeroKeepsNothing) {
    CapacityList<int> l(0);
    l.Add(1);
    l.Insert(0, 2);
    EXPECT_EQ(l.Count(), 0);
    // First and Last give the default value on an empty list instead of throwing.
    EXPECT_EQ(l.First(), 0);
    EXPECT_EQ(l.Last(), 0);
}

TEST(CapacityList, ASetListIsKeptWholeAndTheNextAddDropsOnlyOne) {
    CapacityList<int> l(3);
    // SetList does not trim to the capacity: five elements stay in a list made for three.
    l.SetList({1, 2, 3, 4, 5});
    EXPECT_EQ(l.Count(), 5);
    // An Add over capacity drops one element, not as many as would bring the list back to 3, so
    // the count stays 5.
    l.Add(6);
    EXPECT_EQ(l.List(), (std::vector<int>{2, 3, 4, 5, 6}));
    // List returns a reference, and a push through it bypasses the capacity rule: the count grows
    // to 6.
    l.List().push_back(7);  // the inner list itself
    EXPECT_EQ(l.Count(), 6);
    EXPECT_EQ(l.Capacity(), 3);
}

TEST(CapacityList, OffersTheListInterface) {
    CapacityList<std::string> l(5);
    for (const char* s : {"x", "y", "x", "z"}) l.Add(s);
    EXPECT_FALSE(l.IsReadOnly());
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l[1], "y");
    // The index gives a writable reference. This replaces the only y, which is why Contains no
    // longer finds it below.
    l[1] = "w";
    EXPECT_EQ(l[1], "w");
    EXPECT_TRUE(l.Contains("z"));
    EXPECT_FALSE(l.Contains("y"));
    EXPECT_EQ(l.IndexOf("x"), 0);
    EXPECT_EQ(l.IndexOf("q"), -1);
    // The list is now x w x z. Both x and z sort after w, and the first match wins.
    EXPECT_EQ(l.Find([](const std::string& s) { return s > "w"; }), "x");
    EXPECT_EQ(l.Find([](const std::string& s) { return s == "q"; }), "") << "the default value when none holds";
    EXPECT_EQ(l.First(), "x");
    EXPECT_EQ(l.Last(), "z");

    EXPECT_TRUE(l.Remove("x"));
    EXPECT_EQ(Items(l), (Strings{"w", "x", "z"})) << "only the first occurrence";
    EXPECT_FALSE(l.Remove("q"));
    l.RemoveAt(1);
    EXPECT_EQ(Items(l), (Strings{"w", "z"}));

    std::array<std::string, 4> out{"-", "-", "-", "-"};
    // The second argument is the start position in the target, and slots outside the copied range
    // keep their content.
    l.CopyTo(out, 1);
    EXPECT_EQ(out, (std::array<std::string, 4>{"-", "w", "z", "-"}));
    // Two elements from position 2 fill the array exactly to its end; the w at position 1 is left
    // from the copy before.
    l.CopyTo(out, 2);
    EXPECT_EQ(out, (std::array<std::string, 4>{"-", "w", "w", "z"}));

    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), "");
    EXPECT_EQ(l.Capacity(), 5);
}

TEST(CapacityList, PositionsOutOfRangeAreErrors) {
    // Two elements with room for three: the count, not the capacity, sets the limits. Index 2 is
    // therefore an error, and Insert accepts at most position 2.
    CapacityList<int> l(3);
    l.Add(1);
    l.Add(2);
    EXPECT_THROW(l[2], std::out_of_range);
    EXPECT_THROW(l[-1], std::out_of_range);
    EXPECT_THROW(l.RemoveAt(2), std::out_of_range);
    EXPECT_THROW(l.Insert(3, 9), std::out_of_range);
    EXPECT_THROW(l.Insert(-1, 9), std::out_of_range);
    std::array<int, 2> small{};
    // Starting at 1 leaves one slot for two elements, so the copy is refused.
    EXPECT_THROW(l.CopyTo(small, 1), std::out_of_range);
    EXPECT_THROW(l.CopyTo(small, -1), std::out_of_range);
    EXPECT_THROW(l.CopyTo(small, 3), std::out_of_range);
    EXPECT_EQ(l.List(), (std::vector<int>{1, 2})) << "a failed call changes nothing";
    EXPECT_THROW(CapacityList<int>(-1), std::invalid_argument);
}
