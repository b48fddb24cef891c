#include "app/ListenerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace ql {
namespace {

TEST(ListenerListTest, CallbacksRunInOrderAndAnOwnerLeavesWithAllOfItsOwn) {
    int a = 0, b = 0, never = 0;
    std::vector<std::string> calls;
    ListenerList<int, const std::string&> list;
    list.add(&a, [&](int v, const std::string& s) { calls.push_back("a1 " + std::to_string(v) + s); });
    list.add(&b, [&](int v, const std::string& s) { calls.push_back("b " + std::to_string(v) + s); });
    list.add(&a, [&](int v, const std::string& s) { calls.push_back("a2 " + std::to_string(v) + s); });
    list.notify(1, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1 1x", "b 1x", "a2 1x"}));
    list.removeOwner(&never);
    EXPECT_EQ(list.size(), 3u);
    list.removeOwner(&a);
    calls.clear();
    list.notify(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"b 2y"}));
}

TEST(ListenerListTest, AnEmptyCallbackIsRefusedInsteadOfFailingLater) {
    ListenerList<int> list;
    EXPECT_EQ(test::errorsDuring([&] { list.add(&list, ListenerList<int>::Callback()); }), 1);
    EXPECT_TRUE(list.empty());
    list.notify(3); // nothing to call, nothing thrown
}

// addUnique keeps one entry per owner: a repeat is reported and the first callback stays; once the owner
// has left it may come back.
TEST(ListenerListTest, AUniqueOwnerIsAddedOnce) {
    int a = 0, b = 0;
    std::vector<std::string> calls;
    ListenerList<int> list;
    EXPECT_TRUE(list.addUnique(&a, [&](int v) { calls.push_back("a " + std::to_string(v)); }));
    EXPECT_TRUE(list.addUnique(&b, [&](int v) { calls.push_back("b " + std::to_string(v)); }));
    bool added = true;
    EXPECT_EQ(test::errorsDuring([&] { added = list.addUnique(&a, [&](int v) { calls.push_back("again " + std::to_string(v)); }); }), 1);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.size(), 2u);
    list.notify(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "b 1"}));
    list.removeOwner(&a);
    EXPECT_TRUE(list.addUnique(&a, [&](int v) { calls.push_back("back " + std::to_string(v)); }));
    calls.clear();
    list.notify(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b 2", "back 2"}));
}

// A popup that leaves the list from inside its own callback (it closes on the event): the entries after it
// are each called once, the removed owner's later entries are not called, and an entry added during the
// notification waits for the next one.
TEST(ListenerListTest, AnOwnerRemovedInsideItsOwnCallbackLeavesTheOthersUntouched) {
    int closing = 0, other = 0, late = 0;
    std::vector<std::string> calls;
    ListenerList<int> list;
    list.add(&closing, [&](int v) {
        calls.push_back("closing " + std::to_string(v));
        list.removeOwner(&closing);
        list.add(&late, [&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    list.add(&other, [&](int v) { calls.push_back("other " + std::to_string(v)); });
    list.add(&closing, [&](int v) { calls.push_back("closing again " + std::to_string(v)); });
    list.add(&other, [&](int v) {
        calls.push_back("other nested " + std::to_string(v));
        if (v == 1) list.notify(2); // a notification inside a notification sees the same marks
    });
    list.notify(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"closing 1", "other 1", "other nested 1", "other 2", "other nested 2",
                                               "late 2"}));
    EXPECT_EQ(list.size(), 3u);
    calls.clear();
    list.notify(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"other 3", "other nested 3", "late 3"}));
}

// The four global lists are there without any set-up, each its own list.
TEST(ListenerListTest, TheFourGlobalListsAreSeparateLists) {
    int plain = 0;
    std::vector<int32_t> ints;
    const void* object = nullptr;
    int owner = 0;
    globalListenerList().add(&owner, [&] { ++plain; });
    globalIntListenerList(0).add(&owner, [&](int32_t v) { ints.push_back(v); });
    globalIntListenerList(1).add(&owner, [&](int32_t v) { ints.push_back(v * 10); });
    globalObjectListenerList().add(&owner, [&](const void* o) { object = o; });
    globalListenerList().fire();
    globalIntListenerList(1).fire(3);
    globalIntListenerList(0).fire(2);
    globalObjectListenerList().fire(&owner);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(ints, (std::vector<int32_t>{30, 2}));
    EXPECT_EQ(object, &owner);
    EXPECT_EQ(&globalIntListenerList(5), &globalIntListenerList(0));
    globalListenerList().removeOwner(&owner);
    globalIntListenerList(0).removeOwner(&owner);
    globalIntListenerList(1).removeOwner(&owner);
    globalObjectListenerList().removeOwner(&owner);
    EXPECT_TRUE(globalListenerList().empty());
    EXPECT_TRUE(globalObjectListenerList().empty());
}

} // namespace
} // namespace ql
