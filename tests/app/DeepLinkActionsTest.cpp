// The pending link action a game link sets: each action's values in the fixed order of the prefixes, the
// values a later link leaves alone, a link routed through the chain, and the refusal while a battle runs.
#include "app/DeepLinkActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppTestModes.h"
#include "app/LinkRouter.h"
#include "app/ModeManager.h"
#include "app/PendingLinkRequests.h"
#include "files/TextPaths.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// Each payload runs alone against a cleared action, so a row's check sees only what that payload
// set. The rows also pin values that stay empty or zero, such as target1 after "battle?mode=duel".
TEST(DeepLinkActionsTest, EachActionSetsItsPartOfThePendingAction) {
    // The player row passes this tag without its first character and still expects LongId(5, 12)
    // back, so decoding must accept the short form.
    const std::string tag(PlayerTagCodec().encodeTag(5, 12).view());
    const struct {
        // A std::string rather than a const char*, because the player row builds its payload at
        // run time from the tag and the row has to own that text.
        std::string payload;
        std::function<void(const PendingLinkAction&)> check;
    } cases[] = {
        {"home", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkKind, 1); }},
        {"profile?id=77", [](const PendingLinkAction& a) {
             EXPECT_EQ(a.pendingLinkKind, 8);
             EXPECT_STREQ(a.target1.c_str(), "77");
         }},
        {"profile", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkKind, 0); }}, // no id: nothing
        {"battle?mode=duel", [](const PendingLinkAction& a) {
             // The mode goes to the second target. The first, which profile and clan fill from
             // their id, stays empty here.
             EXPECT_EQ(a.pendingLinkKind, 12);
             EXPECT_TRUE(a.target1.isEmpty());
             EXPECT_STREQ(a.target2.c_str(), "duel");
         }},
        {"clan?ID=9", [](const PendingLinkAction& a) { // parameter names in any case
             EXPECT_EQ(a.pendingLinkKind, 9);
             EXPECT_STREQ(a.target1.c_str(), "9");
         }},
        {"code?id=GIFT", [](const PendingLinkAction& a) { EXPECT_STREQ(a.textA.c_str(), "GIFT"); }},
        {"shop/gold?name=n&text=t", [](const PendingLinkAction& a) {
             // The path part after "shop/" picks the variant, so "shop/gold" gives 2 while a bare
             // "shop" leaves 0. The name and text parameters are stored independently of it.
             EXPECT_EQ(a.pendingLinkVariant, 2);
             EXPECT_STREQ(a.textB.c_str(), "n");
             EXPECT_STREQ(a.textC.c_str(), "t");
         }},
        {"shop", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkVariant, 0); }},
        {"web?url=https://ql.invalid/a&amp;b&type=popup", [](const PendingLinkAction& a) {
             // A parameter value ends at the first ampersand, even the one that begins "&amp;", so
             // the target stops at ".../a". The type parameter after it is still found and gives
             // mode 2.
             EXPECT_EQ(a.pendingWebKind, 0);
             EXPECT_EQ(a.webMode, 2);
             EXPECT_STREQ(a.webTarget.c_str(), "https://ql.invalid/a");
         }},
        {"web?url=https://ql.invalid/x&type=other", [](const PendingLinkAction& a) { EXPECT_EQ(a.webMode, 0); }},
        {"notice?url=https://ql.invalid/n", [](const PendingLinkAction& a) {
             EXPECT_EQ(a.pendingWebKind, 1);
             EXPECT_STREQ(a.webTarget.c_str(), "https://ql.invalid/n");
         }},
        {"help?page=faq", [](const PendingLinkAction& a) {
             // Shares web kind 1 with notice; the two differ in where the target comes from, the
             // page parameter here and the url parameter there.
             EXPECT_EQ(a.pendingWebKind, 1);
             EXPECT_STREQ(a.webTarget.c_str(), "faq");
         }},
        {"forum?url=https://ql.invalid/f&from=mail", [](const PendingLinkAction& a) {
             EXPECT_EQ(a.pendingWebKind, 2);
             EXPECT_STREQ(a.textD.c_str(), "mail");
             EXPECT_STREQ(a.webTarget.c_str(), "https://ql.invalid/f");
         }},
        {"survey?url=s", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingWebKind, 3); }},
        {"player?tag=" + tag.substr(1) + "&message=hi", [](const PendingLinkAction& a) {
             // Kind 7 is also what "watch?type=live" sets, so the kind alone does not tell the two
             // apart; here id1 is filled as well.
             EXPECT_EQ(a.pendingLinkKind, 7);
             EXPECT_EQ(a.id1, LongId(5, 12));
             EXPECT_STREQ(a.textE.c_str(), "hi");
         }},
        {"team?tag=XYZ!", [](const PendingLinkAction& a) { // not a tag: no id, no kind
             EXPECT_EQ(a.pendingLinkKind, 0);
             EXPECT_TRUE(a.id2.isZero());
         }},
        {"tag?tag=ABC", [](const PendingLinkAction& a) { EXPECT_STREQ(a.textG.c_str(), "ABC"); }},
        {"feature", [](const PendingLinkAction& a) { EXPECT_TRUE(a.flagA); }},
        {"invite?room=4", [](const PendingLinkAction& a) {
             // The whole query is kept as text, names included, instead of one parameter's value.
             EXPECT_TRUE(a.flagB);
             EXPECT_STREQ(a.textH.c_str(), "room=4");
         }},
        {"lobby?kind=invite&x=1", [](const PendingLinkAction& a) { // the first query value names it
             EXPECT_TRUE(a.flagB);
             EXPECT_STREQ(a.textH.c_str(), "kind=invite&x=1");
         }},
        {"invite", [](const PendingLinkAction& a) {
             EXPECT_TRUE(a.flagB);
             EXPECT_TRUE(a.textH.isEmpty());
         }},
        {"event?value=spring", [](const PendingLinkAction& a) { EXPECT_STREQ(a.textI.c_str(), "spring"); }},
        {"offer?event=e&flag=1&count=12&label=L", [](const PendingLinkAction& a) {
             // One link fills four fields of different types: "flag=1" becomes a bool and
             // "count=12" the integer 12, while event and label stay text.
             EXPECT_STREQ(a.textJ.c_str(), "e");
             EXPECT_TRUE(a.flagD);
             EXPECT_EQ(a.number, 12);
             EXPECT_STREQ(a.textK.c_str(), "L");
         }},
        {"watch?type=live", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkKind, 7); }},
        {"watch", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkKind, 5); }},
        {"search?value=  sword  ", [](const PendingLinkAction& a) { EXPECT_STREQ(a.textL.c_str(), "sword"); }},
        {"find?query= Mira ", [](const PendingLinkAction& a) {
             // The spaces around the value are trimmed, so " Mira " is stored as "Mira".
             EXPECT_EQ(a.pendingLinkKind, 10);
             EXPECT_STREQ(a.textM.c_str(), "Mira");
         }},
        {"replay", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkKind, 11); }},
        {"settings", [](const PendingLinkAction& a) { EXPECT_TRUE(a.flagC); }},
        {"gift?value=g1", [](const PendingLinkAction& a) { EXPECT_TRUE(a.textO.isEmpty()); }},
        {"gift?value=g1&confirm=yes", [](const PendingLinkAction& a) { EXPECT_STREQ(a.textO.c_str(), "g1"); }},
        {"nothing-known", [](const PendingLinkAction& a) { EXPECT_EQ(a.pendingLinkKind, 0); }},
    };
    for (const auto& c : cases) {
        // The pending action is shared by the whole process and keeps its values between links.
        // Without this, the kind 1 set by "home" would still be there for rows that expect 0.
        pendingLinkAction().clear();
        // True comes back even for "nothing-known" and for "profile" without an id, so the result
        // does not tell whether an action was set.
        EXPECT_TRUE(executeDeepLink(String(c.payload.c_str()), true)) << c.payload;
        SCOPED_TRACE(c.payload);
        c.check(pendingLinkAction());
        // The payload text is recorded exactly as given, also when the payload sets no other
        // value.
        EXPECT_STREQ(pendingLinkAction().pendingLinkText.c_str(), c.payload.c_str());
        EXPECT_TRUE(pendingLinkAction().pendingLinkFromGame);
    }
    pendingLinkAction().clear();
}

TEST(DeepLinkActionsTest, APayloadPrefixIsTestedOnThePayloadNotTheLink) {
    const struct {
        const char* link;
        const char* prefix;
        bool starts;
    } cases[] = {
        {"qlgame://shop?item=3", "shop", true},
        {"https://play.ql.invalid/link/shop/gems", "shop/", true},
        {"qlgame://shop", "qlgame", false}, // the base is not part of the payload
        {"qlgame://profile", "shop", false},
        {"https://elsewhere.invalid/shop", "shop", false}, // not a game link: no payload
        {"qlgame://anything", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deepLinkPayloadStartsWith(String(c.link), String(c.prefix)), c.starts) << c.link;
    }
}

// No clear between the links here, unlike the table test above: the point is what survives from
// one link to the next.
TEST(DeepLinkActionsTest, ALaterLinkOverwritesOnlyWhatItSets) {
    pendingLinkAction().clear();
    executeDeepLink(String("profile?id=3"), false);
    // Sets text A and replaces the recorded payload text, but leaves kind 8 and target "3" from
    // the profile link in place.
    executeDeepLink(String("code?id=C"), true);
    EXPECT_EQ(pendingLinkAction().pendingLinkKind, 8);
    EXPECT_STREQ(pendingLinkAction().target1.c_str(), "3");
    EXPECT_STREQ(pendingLinkAction().textA.c_str(), "C");
    EXPECT_STREQ(pendingLinkAction().pendingLinkText.c_str(), "code?id=C");
    // Text I is cleared first, so an empty value empties it.
    executeDeepLink(String("event?value=x"), false);
    executeDeepLink(String("event"), false);
    EXPECT_TRUE(pendingLinkAction().textI.isEmpty());
    pendingLinkAction().clear();
}

// Every form of a game link reaches the pending action through the chain: the web form, markers,
// forward parameters (percent-encoded) and nested fragments.
TEST(DeepLinkActionsTest, RoutedLinksOfEveryFormSetThePendingAction) {
    const struct {
        const char* url;
        int kind;
    } cases[] = {
        {"qlgame://clan?id=1", 9},
        {"https://play.ql.invalid/link/replay", 11},
        {"qlgame://./open/find?query=x", 10},
        {"qlgame://nothing?forward=qlgame%3A%2F%2Freplay", 11},
        {"qlgame://nothing#qlgame://home", 1},
        {"https://elsewhere.invalid/replay", 0},
    };
    for (const auto& c : cases) {
        // Needed for the last row, which expects kind 0: a link outside the game's bases writes
        // nothing, so an earlier kind would show through.
        pendingLinkAction().clear();
        routeUrl(String(c.url), String(), false);
        EXPECT_EQ(pendingLinkAction().pendingLinkKind, c.kind) << c.url;
        // The false given to routeUrl arrives unchanged, also for links reached through a forward
        // parameter or a nested fragment.
        EXPECT_FALSE(pendingLinkAction().pendingLinkFromGame) << c.url;
    }
    pendingLinkAction().clear();
    PendingLinkRequests::instance().clearAll();
}

// Older link forms are rewritten into current links and resolved; the code form only from a mail link.
TEST(DeepLinkActionsTest, OlderLinkFormsAreRewrittenIntoCurrentOnes) {
    const struct {
        const char* url;
        const char* rewritten; // "" : not an older form
        // Zero does not mean that the link did nothing: the help, shop and code forms store their
        // values in other fields and leave the kind alone.
        int kind;
    } cases[] = {
        {"qlgame://77?p", "https://play.ql.invalid/link/profile?id=77", 8},
        {"qlgame://9?c", "https://play.ql.invalid/link/clan?id=9", 9},
        {"qlgame://Mira?f", "https://play.ql.invalid/link/find?query=Mira", 10},
        {"https://ql.invalid/link/faq#help", "https://play.ql.invalid/link/help?page=faq", 0},
        {"qlgame://gems?t=x#shop", "https://play.ql.invalid/link/shop?name=gems&text=x", 0},
        {"qlgame://x?src=mail&code=C1#code", "https://play.ql.invalid/link/code?id=C1", 0},
        {"qlgame://x?src=web&code=C1#code", "", 0},
        {"qlgame://77?q", "", 0},
        {"qlgame-dev://77?p", "", 0}, // the fourth base is off in this build
        {"https://elsewhere.invalid/77?p", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(rewriteOldDeepLink(String(c.url)).c_str(), c.rewritten) << c.url;
        pendingLinkAction().clear();
        // Routes the original link, not the rewritten text, so this also shows that the chain does
        // the rewriting itself.
        routeUrl(String(c.url), String(), false);
        EXPECT_EQ(pendingLinkAction().pendingLinkKind, c.kind) << c.url;
    }
    pendingLinkAction().clear();
    // The code form sets no kind, so the table cannot show that it arrived; its text is checked
    // here on a fresh action.
    routeUrl(String("qlgame://x?src=mail&code=C1#code"), String(), true);
    EXPECT_STREQ(pendingLinkAction().textA.c_str(), "C1");
    EXPECT_TRUE(isDeepLink(String("https://ql.invalid/link/home")));
    EXPECT_FALSE(isDeepLink(String("qlgame-dev://home")));
    pendingLinkAction().clear();
    PendingLinkRequests::instance().clearAll();
}

// Brings a battle mode up through a real mode manager, then compares a routed link, which is
// refused, with "settings", which still acts.
TEST(DeepLinkActionsTest, ARunningBattleRefusesLinksButItsExemptForms) {
    // Declared before the manager so that it is destroyed after it: the battle mode made below
    // writes to this log by reference.
    test::ModeLog log;
    ModeManager manager;
    setModeManager(&manager);
    ModeManager::setModeFactory(ModeKind::kBattle, [&log](ModeManager&) {
        return std::make_unique<test::RecordingMode>(log, "battle", 0, true);
    });
    manager.setPendingKind(ModeKind::kBattle);
    // The mode is entered over several updates. The limit of eight makes a battle that never
    // starts fail at the next assertion instead of looping forever.
    for (int i = 0; i < 8 && manager.currentBattleMode() == nullptr; ++i) {
        manager.update(0.0f, 0.016f);
    }
    ASSERT_NE(manager.currentBattleMode(), nullptr);
    ASSERT_TRUE(deepLinksBlocked());
    pendingLinkAction().clear();
    PendingLinkRequests::instance().clearAll();
    routeUrl(String("qlgame://redeem?code=LATER"), String(), false);
    EXPECT_EQ(pendingLinkAction().refused, 1);
    // The refusal comes before the payload is recorded, so the refused count is the only trace the
    // link leaves in the checked fields.
    EXPECT_TRUE(pendingLinkAction().pendingLinkText.isEmpty());
    EXPECT_FALSE(lastRoutedLinkParked()); // nothing else happens
    EXPECT_TRUE(executeDeepLink(String("settings"), false));
    EXPECT_TRUE(pendingLinkAction().flagC);
    // The factory captures the local log and the installed manager is a local too, so both globals
    // are released before the test returns.
    ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
    setModeManager(nullptr);
    // Blocking follows the installed mode manager: with none installed there is no running battle
    // and links are accepted again.
    EXPECT_FALSE(deepLinksBlocked());
    pendingLinkAction().clear();
    PendingLinkRequests::instance().clearAll();
}

} // namespace
} // namespace ql
