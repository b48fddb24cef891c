/*
 * Checks which popup classes a registry lets share a kind, what it is willing to make, and how a
 * popup is cast back to its class. Registration ties a kind and a name to a class and mostly to a
 * create function; creation later runs that function and checks what it made. Refusals are
 * expected to report exactly one error, so nearly every call is wrapped in a counter of logged
 * errors. The last tests use popups directly and through the popup manager, where several classes
 * can carry the same kind number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/SmallPanels.h"
#include "ui/Stage.h"
#include "ui/StoryPopup.h"
#include "ui/TextEntryPopup.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// Two plain popup classes of the test's own kinds (no kind of theirs is shared).
class FirstProbe : public Popup {
public:
    QL_POPUP_CLASS(FirstProbe, Popup, "first_probe")
    explicit FirstProbe(int kind) : Popup(kind) {}
};
class SecondProbe : public Popup {
public:
    QL_POPUP_CLASS(SecondProbe, Popup, "second_probe")
    explicit SecondProbe(int kind) : Popup(kind) {}
};
// A subclass of a registered probe, used to tell an exact class match from one that a base class
// would also pass.
class DerivedProbe : public FirstProbe {
public:
    QL_POPUP_CLASS(DerivedProbe, FirstProbe, "derived_probe")
    explicit DerivedProbe(int kind) : FirstProbe(kind) {}
};

template <class T>
PopupKindRegistry::Factory probeFactory() {
    // Hands the requested kind on to the constructor, so the popup carries the kind it was asked
    // for. T may differ from the class it is registered under, which is how a wrong create
    // function is staged.
    return [](int kind) -> std::unique_ptr<Popup> { return std::make_unique<T>(kind); };
}

// A registry of the test's own (the game's registry holds the standard kinds).
class PopupKindRulesTest : public ::testing::Test {
public: // the cases take the helpers' addresses, which a protected member would not allow from the test body
    // Registers a class and ties the outcome to the log: an accepted call must report no error and
    // a refused one exactly one. Without a third argument the popup is made by the probe factory
    // of the same class.
    template <class T>
    bool add(int kind, const char* name, PopupKindRegistry::Factory factory = probeFactory<T>()) {
        bool added = false;
        const int errors = errorsDuring([&] { added = registry.registerKind<T>(kind, String(name), std::move(factory)); });
        EXPECT_EQ(errors, added ? 0 : 1) << name; // a refusal is reported once
        return added;
    }
    // A class registered with a create function that the case never calls.
    template <class T>
    bool addClass(int kind, const char* name) {
        return add<T>(kind, name, [](int) -> std::unique_ptr<Popup> { return nullptr; });
    }
    // The test framework builds a new fixture for each test, so every test starts with an empty
    // registry.
    PopupKindRegistry registry;
};

TEST_F(PopupKindRulesTest, ASecondClassIsRefusedUnlessTheKindIsSharedByBoth) {
    // These two entries set the scene for the table: one kind held by a single class, and the
    // default kind that certain classes may share.
    ASSERT_TRUE(add<FirstProbe>(9001, "test.first"));
    ASSERT_TRUE(add<TextEntryPopup>(Popup::kDefaultKind, "test.text_entry", [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<TextEntryPopup>(String("t"), String("s"), TextEntryHooks{});
    }));
    struct Case {
        const char* what;
        // The class is a template argument and cannot be a field, so each row stores a pointer to
        // the helper already made for its class.
        bool (PopupKindRulesTest::*add)(int, const char*);
        int kind;
        const char* name;
        bool accepted;
    };
    using Self = PopupKindRulesTest;
    // The rows run in order against one registry, and what is accepted stays in it. Repeating an
    // entry with the same kind, name and class is accepted, but the same class under a new name is
    // refused on a kind it already holds. Being allowed to share depends on both sides: a listed
    // class is accepted on the default kind and refused on 9001.
    const Case cases[] = {
        {"another class on an unshared kind", &Self::addClass<SecondProbe>, 9001, "test.second", false},
        {"a derived class on an unshared kind", &Self::addClass<DerivedProbe>, 9001, "test.derived", false},
        {"the same class again under another name", &Self::addClass<FirstProbe>, 9001, "test.first_again", false},
        {"the same kind, name and class again", &Self::addClass<FirstProbe>, 9001, "test.first", true},
        {"a taken name on another kind", &Self::addClass<SecondProbe>, 9002, "test.first", false},
        {"an empty name", &Self::addClass<SecondProbe>, 9003, "", false},
        {"the same class on a second kind", &Self::addClass<FirstProbe>, 9004, "test.first_on_9004", true},
        {"a second listed class of the shared base kind", &Self::addClass<SimpleDialogPanel>, Popup::kDefaultKind,
         "test.simple_dialog", true},
        {"an unlisted class on the shared base kind", &Self::addClass<SecondProbe>, Popup::kDefaultKind, "test.unlisted", false},
        {"a class listed for the base kind on an unshared kind already held", &Self::addClass<SimpleDialogPanel>, 9001,
         "test.listed_elsewhere", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((this->*c.add)(c.kind, c.name), c.accepted) << c.what;
    }
    // A missing create function is refused as well.
    EXPECT_FALSE(add<SecondProbe>(9005, "test.no_factory", PopupKindRegistry::Factory()));
    // The accepted repeat added no second entry, and the refused rows left none behind.
    EXPECT_EQ(registry.entriesOf(9001).size(), 1u);
    EXPECT_TRUE(registry.holdsClass<FirstProbe>(9001));
    EXPECT_FALSE(registry.holdsClass<SecondProbe>(9001));
    EXPECT_TRUE(registry.holdsClass<SimpleDialogPanel>(Popup::kDefaultKind));
    // The name leads to 9004 although the same class is also registered under 9001.
    EXPECT_EQ(registry.findKind("test.first_on_9004"), 9004);
}

TEST_F(PopupKindRulesTest, AnUnsharedKindIsMadeByKindASharedOneByName) {
    ASSERT_TRUE(add<FirstProbe>(9011, "test.first"));
    // The kind passed here reaches the constructor through the probe factory, so the popup must
    // report 9011.
    std::unique_ptr<Popup> made = registry.create(9011);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getKind(), 9011);
    EXPECT_NE(dynamic_cast<FirstProbe*>(made.get()), nullptr);

    ASSERT_TRUE(add<SimpleDialogPanel>(Popup::kDefaultKind, "test.simple_dialog", [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<SimpleDialogPanel>(String("t"), String("m"));
    }));
    std::unique_ptr<Popup> byKind;
    // Only one class is registered for the default kind at this point, yet creation by kind is
    // still refused with one error: sharing is a property of the kind, not of the number of
    // entries.
    EXPECT_EQ(errorsDuring([&] { byKind = registry.create(Popup::kDefaultKind); }), 1);
    EXPECT_EQ(byKind, nullptr);
    std::unique_ptr<Popup> byName;
    // The errors are deliberately not counted here; only the resulting popup matters.
    errorsDuring([&] { byName = registry.createByName("test.simple_dialog"); }); // the clip may be missing here
    ASSERT_NE(byName, nullptr);
    EXPECT_NE(dynamic_cast<SimpleDialogPanel*>(byName.get()), nullptr);
    // An unknown name and, below, an unknown kind each give null and one error.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.createByName("test.none"), nullptr); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.create(9012), nullptr); }), 1);
}

TEST_F(PopupKindRulesTest, ACreateFunctionThatMakesAnotherClassOrKindMakesNothing) {
    // Registration does not run the create function, so all three mismatches are accepted here and
    // come to light only at creation.
    ASSERT_TRUE(add<FirstProbe>(9021, "test.wrong_class", probeFactory<SecondProbe>()));
    // A derived popup would pass a cast to FirstProbe, but the registry wants exactly the
    // registered class.
    ASSERT_TRUE(add<FirstProbe>(9022, "test.derived_class", probeFactory<DerivedProbe>()));
    ASSERT_TRUE(add<FirstProbe>(9023, "test.wrong_kind",
                                [](int) -> std::unique_ptr<Popup> { return std::make_unique<FirstProbe>(9024); }));
    // Each failed creation reports one error and gives null, so the caller does not receive the
    // mismatched popup.
    for (const int kind : {9021, 9022, 9023}) {
        std::unique_ptr<Popup> made;
        EXPECT_EQ(errorsDuring([&] { made = registry.create(kind); }), 1) << kind;
        EXPECT_EQ(made, nullptr) << kind;
    }
}

// A class that only its opener makes holds its kind like any other, and the registry makes none of it.
TEST_F(PopupKindRulesTest, AClassMadeByItsOpenerHoldsItsKindButIsNotMadeByTheRegistry) {
    bool added = false;
    // No create function is passed: the kind is claimed, and making the popup is left to the code
    // that opens it.
    EXPECT_EQ(errorsDuring([&] { added = registry.registerOpenedKind<FirstProbe>(9051, "test.opened"); }), 0);
    ASSERT_TRUE(added);
    EXPECT_TRUE(registry.holdsClass<FirstProbe>(9051));
    EXPECT_FALSE(addClass<SecondProbe>(9051, "test.second_on_opened"));
    // The kind is known but has nothing to make it with, so this fails with one error just as an
    // unknown kind does.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.create(9051), nullptr); }), 1);
    EXPECT_FALSE(registry.canCreate(9051));
    EXPECT_FALSE(registry.canCreate(9054)); // nothing registered
    ASSERT_TRUE(add<FirstProbe>(9053, "test.made"));
    EXPECT_TRUE(registry.canCreate(9053));
    ASSERT_TRUE(add<SimpleDialogPanel>(Popup::kDefaultKind, "test.simple_dialog", [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<SimpleDialogPanel>(String("t"), String("m"));
    }));
    // This entry does have a create function, so the answer is about creation by kind alone.
    EXPECT_FALSE(registry.canCreate(Popup::kDefaultKind)); // shared: made by name
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.createByName("test.opened"), nullptr); }), 1);
    // An opener-made class on a kind another class holds is refused as well.
    ASSERT_TRUE(add<SecondProbe>(9052, "test.second"));
    // The variable still holds true from the first registration, so the check below also proves
    // that this call wrote its own result.
    EXPECT_EQ(errorsDuring([&] { added = registry.registerOpenedKind<FirstProbe>(9052, "test.opened_on_held"); }), 1);
    EXPECT_FALSE(added);
}

TEST(PopupCastTest, ACastChecksTheClassOfThePopup) {
    // All three carry the same kind, so the kind number cannot decide any of the casts below.
    FirstProbe first(9031);
    DerivedProbe derived(9031);
    SecondProbe second(9031);
    struct Case {
        const char* what;
        Popup* popup;
        // The target class is fixed when compiled, so each row brings its own cast as a lambda
        // without captures, which converts to this plain function pointer.
        bool (*cast)(Popup*);
        bool castOk;
    };
    const Case cases[] = {
        {"its own class", &first, [](Popup* p) { return popupCast<FirstProbe>(p) != nullptr; }, true},
        {"a base class", &derived, [](Popup* p) { return popupCast<FirstProbe>(p) != nullptr; }, true},
        {"the popup base", &second, [](Popup* p) { return popupCast<Popup>(p) != nullptr; }, true},
        {"another class of the same kind", &second, [](Popup* p) { return popupCast<FirstProbe>(p) != nullptr; }, false},
        {"a derived class it is not", &first, [](Popup* p) { return popupCast<DerivedProbe>(p) != nullptr; }, false},
        {"an unrelated popup class", &first, [](Popup* p) { return popupCast<NamePanel>(p) != nullptr; }, false},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // A cast to the wrong class gives null and reports one error, while a good one stays
        // silent.
        EXPECT_EQ(errorsDuring([&] { ok = c.cast(c.popup); }), c.castOk ? 0 : 1) << c.what;
        EXPECT_EQ(ok, c.castOk) << c.what;
    }
    // A null popup is not treated as a wrong class: the result is null with no error.
    EXPECT_EQ(errorsDuring([] { EXPECT_EQ(popupCast<FirstProbe>(nullptr), nullptr); }), 0);
}

TEST(PopupCastTest, TheManagerFindsTheOpenPopupOfAKindAndClass) {
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(400, 300);
    PopupManager* manager = testPopupManager();
    auto second = std::make_unique<SecondProbe>(9041);
    auto first = std::make_unique<FirstProbe>(9041);
    // The plain pointers are taken before the move, since both unique pointers are empty once the
    // manager has the popups.
    SecondProbe* shownSecond = second.get();
    FirstProbe* shownFirst = first.get();
    ASSERT_TRUE(manager->showPopup(std::move(second)));
    ASSERT_TRUE(manager->showPopup(std::move(first), false, true)); // forced: the kind is open
    // Asked by kind alone, the manager gives the popup that was shown first; asked with a class,
    // it finds the one that fits even when another of the same kind came earlier.
    EXPECT_EQ(manager->findPopupByType(9041), shownSecond);
    EXPECT_EQ(manager->findOpenPopup<FirstProbe>(9041), shownFirst);
    EXPECT_EQ(manager->findOpenPopup<SecondProbe>(9041), shownSecond);
    EXPECT_EQ(manager->findOpenPopup<FirstProbe>(9042), nullptr);
    shownFirst->close();
    // The other popup of this kind is still open, but its class does not fit, so the result is
    // null.
    EXPECT_EQ(manager->findOpenPopup<FirstProbe>(9041), nullptr); // a closing one is not open
    // The manager goes while the main stage is still set and alive; the stage is cleared after it.
    PopupManager::destroyInstance();
    setMainStage(nullptr);
}

} // namespace
} // namespace ql::test
