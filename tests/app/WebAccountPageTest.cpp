// The account pages' commands: the address form, the replies, the page's own stored values and the
// configuration the page gets.
#include "app/WebAccountPage.h"

#include <gtest/gtest.h>

#include <string>

#include "app/GameQLIDManager.h"
#include "app/QuillonId.h"
#include "port/keychain/KeychainCache.h"

namespace ql {
namespace {

class WebAccountPageTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }
    static void clearAll() {
        KeychainCache::instance().clear();
        for (const char* name : {QLIDManager::kAccountsEntry, QLIDManager::kCurrentIdEntry, QLIDManager::kBoundMarkerEntry,
                                 "page.seen", QLIDManager::kPendingLoginEntry, QLIDManager::kPendingRegistrationEntry}) {
            KeychainCache::instance().cachedKeychainRemove(name);
        }
        QuillonId::clearCalls();
    }
    String lastScript(const WebAccountPage& page) {
        return page.scripts().empty() ? String() : String(page.scripts().back().c_str());
    }
};

TEST_F(WebAccountPageTest, AddressesSplitIntoCommandQueryAndFragment) {
    const struct {
        const char* url;
        const char* prefix;
        const char* command;
        const char* query;
        const char* fragment;
    } cases[] = {
        {"qlaccount://config?callback=cb", "qlaccount", "config", "callback=cb", ""},
        {"qlaccount://config?callback=cb#top", "qlaccount", "config", "callback=cb", "top"},
        {"qlaccount://config#top?callback=cb", "qlaccount", "config", "", "top?callback=cb"}, // fragment first
        {"qlaccount://ack", "qlaccount", "ack", "", ""},
        {"qlaccount://", "qlaccount", "", "", ""},
        {"no-separator", "no-separator", "", "", ""},
    };
    for (const auto& c : cases) {
        const WebAccountPage::CommandParts parts = WebAccountPage::splitCommandUrl(String(c.url));
        EXPECT_STREQ(parts.prefix.c_str(), c.prefix) << c.url;
        EXPECT_STREQ(parts.command.c_str(), c.command) << c.url;
        EXPECT_STREQ(parts.query.c_str(), c.query) << c.url;
        EXPECT_STREQ(parts.fragment.c_str(), c.fragment) << c.url;
    }
}

TEST_F(WebAccountPageTest, CommandsReachTheManagerAndAnswerTheirCallback) {
    GameQLIDManager manager;
    manager.enabled = true;
    WebAccountPage page(&manager, nullptr);
    EXPECT_TRUE(page.shouldStartLoad(String("https://accounts.example/"), true));
    EXPECT_FALSE(page.shouldStartLoad(String("qlaccount://backOn?callback=done"), false)); // a frame: cancelled only
    EXPECT_FALSE(page.backEnabled);

    const struct {
        const char* url;
        const char* reply; // the last script after the command ("" for none)
    } cases[] = {
        {"qlaccount://ack?callback=done", "done();"},
        {"qlaccount://BACKON?callback=done", "done();"},
        {"qlaccount://store?key=seen&value=yes%20sir&callback=done", "done();"},
        {"qlaccount://has?key=seen&callback=has", "has(true);"},
        {"qlaccount://read?key=seen&callback=got", "got(\"yes sir\");"},
        {"qlaccount://remove?key=seen&callback=done", "done();"},
        {"qlaccount://has?key=seen&callback=has", "has(false);"},
        {"qlaccount://read?key=..%2Faccount.accounts&callback=got", "got(null,\"bad key\");"}, // not a page key
        {"qlaccount://store?key=&value=x&callback=got", "got(null,\"bad key\");"},
        {"qlaccount://read?key=seen&callback=alert(1)//", "done();"},           // not a script name: no call
        {"qlaccount://ack", "done();"},                                          // no callback: no reply
        {"qlaccount://whatever?callback=x", "done();"},                          // unknown: logged only
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(page.shouldStartLoad(String(c.url), true));
        EXPECT_STREQ(lastScript(page).c_str(), c.reply) << c.url;
        page.callJavascript(String("done"), String()); // marks the end of each case
    }
    EXPECT_TRUE(page.backEnabled);
    EXPECT_EQ(page.unknownCommands, 1);
    // The page's values live apart from the manager's own.
    manager.writeStored(String(QLIDManager::kAccountsEntry), String("{}"));
    page.handleCommand(String("qlaccount://has?key=account.accounts&callback=has"));
    EXPECT_STREQ(lastScript(page).c_str(), "has(false);");

    // A value over the limit is refused with an error answer and leaves the stored value as it was.
    page.handleCommand(String("qlaccount://store?key=seen&value=short&callback=done"));
    const std::string tooLong(WebAccountPage::kMaxValueBytes + 1, 'v');
    page.handleCommand(String(("qlaccount://store?key=seen&value=" + tooLong + "&callback=big").c_str()));
    EXPECT_STREQ(lastScript(page).c_str(), "big(null,\"value too long\");");
    page.handleCommand(String("qlaccount://read?key=seen&callback=got"));
    EXPECT_STREQ(lastScript(page).c_str(), "got(\"short\");");

    // The bind answers later; the log-in and forget answer at once.
    const size_t before = page.scripts().size();
    page.handleCommand(String("qlaccount://bind?token=g&qlidToken=h.eyJzdWIiOiJRTC0xIn0.s&email=a%40example.invalid&callback=bound"));
    EXPECT_EQ(page.scripts().size(), before);
    EXPECT_STREQ(page.callbackName.c_str(), "bound");
    EXPECT_STREQ(manager.currentQlid().c_str(), "QL-1");
    page.answerBind(true);
    EXPECT_STREQ(lastScript(page).c_str(), "bound(true);");
    page.handleCommand(String("qlaccount://forget?qlid=QL-1&callback=gone"));
    EXPECT_STREQ(lastScript(page).c_str(), "gone();");
    EXPECT_TRUE(manager.accounts.empty());
}

TEST_F(WebAccountPageTest, ConfigurationCarriesOnlyTheCurrentTokenAndThePendingValueOnce) {
    GameQLIDManager manager;
    manager.enabled = true;
    manager.settingStrings["game"] = String("ql");
    manager.bindAccount(String("g"), String("h.eyJzdWIiOiJRTC0yIn0.other"), String("b@example.invalid"), true);
    manager.bindAccount(String("g"), String("h.eyJzdWIiOiJRTC0xIn0.mine"), String("a@example.invalid"), true);
    WebAccountPage page(&manager, nullptr);
    page.pendingValue = String("resume \"x\"");
    page.handleCommand(String("qlaccount://config?callback=cfg"));
    const std::string first = page.scripts().back();
    EXPECT_EQ(first.rfind("cfg({\"version\":1,\"game\":\"ql\"", 0), 0u) << first;
    EXPECT_NE(first.find("\"qlidToken\":\"h.eyJzdWIiOiJRTC0xIn0.mine\""), std::string::npos);
    EXPECT_EQ(first.find(".other"), std::string::npos); // the other account's token stays in the game
    EXPECT_NE(first.find("\"b@example.invalid\":{\"qlid\":\"QL-2\""), std::string::npos);
    EXPECT_NE(first.find("\"currentEmail\":\"a@example.invalid\""), std::string::npos);
    EXPECT_NE(first.find("\"pending\":\"resume \\\"x\\\"\""), std::string::npos);
    page.handleCommand(String("qlaccount://config?callback=cfg"));
    EXPECT_EQ(page.scripts().back().find("\"pending\""), std::string::npos);
}

} // namespace
} // namespace ql
