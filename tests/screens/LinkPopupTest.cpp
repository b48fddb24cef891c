/*
 * Drives link popups made from hand-built news entries and checks which addresses get opened, what
 * reaches the log and which texts are shown. The fixture installs an opener that records the
 * address and reports success, and a log listener that keeps the lines, so a test presses a button
 * and then reads both records. Popups are built either directly from an entry or through the entry
 * popup factory, which needs the screens' popups installed first. The address and event helpers
 * are tested without the fixture, as they need neither popup manager nor opener.
 */
#include "screens/LinkPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ModelEntryPopups.h"
#include "screens/ScreenPopups.h"
#include "core/Log.h"
#include "home/HomeEntry.h"
#include "home/PayloadRecords.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// Copies the text of a log line into a std::string, so a test can still search it after the
// logging call has returned. The number passed with the line is ignored.
class LinkLogLines : public IDebugLogListener {
public:
    void onLogLine(const String& text, uint32_t) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

// A news entry (type 83): three texts, the link pair (address, label), the item clip, a value.
std::unique_ptr<HomeEntry> newsEntry(const char* address, const char* buttonText = "Read more") {
    // The fields are filled by position: 0 to 2 the texts, 3 the pair, 4 the clip, 5 the value.
    // The popup tests read these back, so a changed index or value here must be matched there.
    std::unique_ptr<HomeEntry> entry = createHomeEntry(83);
    entry->number = 83;
    const char* const texts[3] = {"Arena news", "A new arena opens today.", buttonText};
    for (int i = 0; i < 3; ++i) {
        entry->field(i)->own().localized = std::make_unique<LocalizedText>(0, String(texts[i]));
    }
    auto pair = std::make_unique<StringPair>();
    pair->first = String(address);
    // This label is apart from the button's text, which is the third text above: it comes back as
    // link().label, while buttonText ends up in link_label.
    pair->second = String("arena_news");
    entry->field(3)->own().pair = std::move(pair);
    const String clip("reward_item");
    entry->setText(4, &clip);
    entry->setInt(5, 4);
    return entry;
}

class LinkPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        installScreenPopups(); // the entry popups of link entries are the screens'
        PopupManager::createInstance();
        // The opener captures the fixture, so TearDown has to replace it before the fixture and
        // its opened list go away.
        LinkPopup::setOpener([this](const String& url) {
            opened.emplace_back(url.c_str());
            return true;
        });
        setDebugLogListener(&log);
    }
    void TearDown() override {
        // The listener is a member of the fixture and is registered by raw pointer, so it is
        // unregistered before it is destroyed.
        setDebugLogListener(nullptr);
        LinkPopup::setOpener(nullptr);
        PopupManager::destroyInstance();
    }
    // Matches any part of any kept line, so a case needs to name only the piece of the message it
    // cares about.
    bool logged(const std::string& part) const {
        for (const std::string& line : log.lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> opened;
    LinkLogLines log;
};

TEST_F(LinkPopupTest, TheLinkButtonOpensAWellFormedHttpsAddressOnceAndAlwaysCloses) {
    struct Case {
        const char* address;
        bool opens;
        const char* logLine; // a part of the refusal's line; null: no refusal
    };
    const Case cases[] = {
        {"https://news.example/arena?id=7", true, nullptr},
        {"http://news.example/arena?token=secret", false, "link popup: refused address http://news.example/arena"},
        {"https://user@news.example/", false, "no address"},
        {"javascript:alert(1)", false, "no address"},
        {"", false, nullptr}, // an empty address only closes
    };
    for (const Case& c : cases) {
        // All cases share one fixture; without clearing both records, the address opened by the
        // first case would count against the refused ones after it.
        opened.clear();
        log.lines.clear();
        std::unique_ptr<HomeEntry> entry = newsEntry(c.address);
        LinkPopup popup(*entry, nullptr);
        ASSERT_NE(popup.linkButton(), nullptr);
        popup.onButtonPressed(*popup.linkButton());
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
        EXPECT_EQ(popup.hasOpened(), c.opens) << c.address;
        // Either state passes, so the check does not depend on whether closing finishes within the
        // press.
        EXPECT_TRUE(popup.isClosing() || popup.isClosed()) << c.address;
        if (c.logLine != nullptr) {
            EXPECT_TRUE(logged(c.logLine)) << c.address;
        }
        for (const std::string& line : log.lines) {
            EXPECT_EQ(line.find("secret"), std::string::npos) << line; // the query never reaches the log
        }
        // A second press never opens the address again.
        popup.onButtonPressed(*popup.linkButton());
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
    }
}

TEST_F(LinkPopupTest, AnOpenerThatRefusesLeavesTheLinkUnopened) {
    // Replaces the recording opener from SetUp. The address is well formed, so hasOpened() staying
    // false here comes from the opener's result, not from the address check.
    LinkPopup::setOpener([](const String&) { return false; });
    std::unique_ptr<HomeEntry> entry = newsEntry("https://news.example/");
    LinkPopup popup(*entry, nullptr);
    popup.onButtonPressed(*popup.linkButton());
    EXPECT_FALSE(popup.hasOpened());
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
}

TEST_F(LinkPopupTest, TheEntryPopupOfANewsEntryShowsItsTextsAndItsCloseButtonOpensNothing) {
    struct Case {
        const char* buttonText;
        const char* label;
    };
    // The second case leaves the button text empty and expects the label to fall back to "Open".
    for (const Case& c : {Case{"Read more", "Read more"}, Case{"", "Open"}}) {
        std::unique_ptr<HomeEntry> entry = newsEntry("https://news.example/", c.buttonText);
        std::unique_ptr<Popup> made = createEntryPopup(45, *entry, nullptr);
        // The factory returns the base type; the cast checks that kind 45 gives a LinkPopup, while
        // made keeps ownership.
        auto* popup = dynamic_cast<LinkPopup*>(made.get());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getPopupKind(), 45);
        EXPECT_EQ(popup->link().label, String("arena_news"));
        EXPECT_EQ(popup->link().clip, String("reward_item"));
        EXPECT_EQ(popup->link().value, 4);
        EXPECT_EQ(findButtonField(popup->linkButton(), "link_label")->getText(), String(c.label));
        MovieClip* part = popup->getClip()->findMovieClip("link_part");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->findTextField("link_title")->getText(), String("Arena news"));
        EXPECT_EQ(part->findTextField("link_text")->getText(), String("A new arena opens today."));
        ASSERT_NE(popup->closeOnlyButton(), nullptr);
        popup->onButtonPressed(*popup->closeOnlyButton());
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
        EXPECT_TRUE(opened.empty());
    }
}

TEST(LinkPopupAddressTest, TheLogShowsNoQueryAndTheEventCarriesTheRecord) {
    EXPECT_EQ(loggableLinkAddress(String("https://a.example/p/q?key=1#top")), String("https://a.example/p/q"));
    // The 20 bytes count the whole input: 14 for "not an address" and 6 for "?key=1". The text
    // itself is not repeated.
    EXPECT_EQ(loggableLinkAddress(String("not an address?key=1")), String("(20 bytes that are no address)"));
    EXPECT_TRUE(isOpenableLinkAddress(String("https://a.example")));
    EXPECT_FALSE(isOpenableLinkAddress(String("ftp://a.example/")));
    LinkRecord link{String("https://a.example/?k=1"), String("label"), String("clip"), 3};
    std::unique_ptr<ClientEvent> event = makeLinkOpenedEvent(link);
    EXPECT_EQ(event->name, String(LinkPopup::kEventName));
    // The expected text holds the label, clip and value but not the address, so the address's
    // query does not get into the event's parameters either.
    EXPECT_EQ(event->paramsText(), String("{\"link\":\"label\",\"clip\":\"clip\",\"value\":3}"));
}

} // namespace
} // namespace ql
