/*
 * Drives alerts, the pasteboard, the status bar, the share sheet, outside links and the button
 * passthrough, and reads back the state these calls leave behind. That state is shared by the
 * whole process, so the fixture clears it before and after each test; counts such as updates and
 * presented start from zero because of this. Shared images and links are tested as much for what
 * is refused as for what goes through.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/GameInstance.h"
#include "app/NativeUi.h"
#include "files/StandardDirectories.h"

namespace ql {
namespace {

class NativeUiTest : public ::testing::Test {
protected:
    void SetUp() override { resetNativeUi(); }
    void TearDown() override { resetNativeUi(); }
};

struct RecordingAlertAnswer final : IAlertListener {
    void onAlertButton(int index) override { pressed.push_back(index); }
    std::vector<int> pressed;
};

TEST_F(NativeUiTest, AlertsShowTheirNonEmptyButtonsAndCloseOnAPress) {
    struct Case {
        const char* second;
        const char* third;
        size_t buttons;
    };
    // Empty titles are left out and the rest close up, so in the third case Later is button 1, not
    // 2. A listener has to go by the position among the buttons shown.
    for (const Case& c : {Case{"", "", 1}, Case{"Retry", "", 2}, Case{"", "Later", 2}, Case{"Retry", "Later", 3}}) {
        RecordingAlertAnswer answer;
        NativeAlert* alert =
            showAlert(&answer, String("Title"), String("Text"), String("OK"), String(c.second), String(c.third));
        ASSERT_EQ(alert->buttons.size(), c.buttons);
        EXPECT_EQ(std::string(alert->buttons[0].c_str()), "OK");
        // Valid indices run from 0 to buttons - 1, so the count itself is the first one out of
        // range. The refused press must leave the alert open.
        EXPECT_FALSE(pressAlertButton(alert, static_cast<int>(c.buttons))); // no such button
        ASSERT_EQ(openAlerts().size(), 1u);
        EXPECT_TRUE(pressAlertButton(alert, static_cast<int>(c.buttons) - 1));
        EXPECT_EQ(answer.pressed, std::vector<int>{static_cast<int>(c.buttons) - 1});
        EXPECT_TRUE(openAlerts().empty());
        EXPECT_FALSE(pressAlertButton(alert, 0)); // closed: a second press does nothing
    }
    showAlert(nullptr, String("a"), String("b"), String("OK"), String(), String());
    showAlert(nullptr, String("c"), String("d"), String("OK"), String(), String());
    EXPECT_EQ(openAlerts().size(), 2u);
    EXPECT_TRUE(pressAlertButton(openAlerts()[0].get(), 0)); // without a listener it only closes
    dismissAllAlerts();
    EXPECT_TRUE(openAlerts().empty());
}

TEST_F(NativeUiTest, PasteboardStatusBarAndShareSheet) {
    copyToPasteboard(String("CODE-42"));
    EXPECT_EQ(std::string(pasteboardText().c_str()), "CODE-42");
    copyImageToPasteboard();
    EXPECT_EQ(pasteboardText().length(), 0); // an image has no text

    struct Case {
        int kind;
        bool hidden;
        bool light;
    };
    // Kind 0 hides the bar with the light style, 2 shows it light, 1 shows it without, and 5 ends
    // in the same state as 1.
    const Case styles[] = {{2, false, true}, {0, true, true}, {1, false, false}, {5, false, false}};
    int updates = 0;
    for (const Case& c : styles) {
        setStatusBarStyle(c.kind);
        EXPECT_EQ(statusBarState().hidden, c.hidden) << c.kind;
        EXPECT_EQ(statusBarState().light, c.light) << c.kind;
        EXPECT_EQ(statusBarState().updates, ++updates) << c.kind; // an update for every kind, also 5
    }

    presentShareSheet({String("hello")}, false);
    EXPECT_TRUE(lastShareSheet().excluded.empty());
    presentShareSheet({String("hello")}, true);
    // At least three entries are expected, of which only the first is pinned by name, so the list
    // may grow at its end.
    EXPECT_GE(lastShareSheet().excluded.size(), 3u);
    EXPECT_EQ(std::string(lastShareSheet().excluded[0].c_str()), "saveToCameraRoll");
    EXPECT_EQ(lastShareSheet().presented, 2);
}

TEST_F(NativeUiTest, SharedImagesStayInTheTemporaryFolder) {
    // 2 by 2 pixels of four bytes each make the 16 bytes that the width and height passed below
    // call for.
    const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(shareImage(String("native_ui_test.jpg"), pixels, 2, 2));
    const std::string path = std::string(getTemporaryDirectory().c_str()) + "/native_ui_test.jpg";
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char magic[2] = {0, 0};
    EXPECT_EQ(std::fread(magic, 1, 2, file), 2u);
    std::fclose(file);
    // Removed before its first bytes are judged, so the file does not stay in the temporary folder
    // whatever they turn out to be.
    std::remove(path.c_str());
    EXPECT_EQ(magic[0], 0xFF); // a JPEG
    EXPECT_EQ(magic[1], 0xD8);
    ASSERT_EQ(lastShareSheet().items.size(), 1u);
    EXPECT_EQ(std::string(lastShareSheet().items[0].c_str()), "file://" + path);

    for (const char* name : {"", ".", "..", "../escape.jpg", "a/b.jpg", "/tmp/x.jpg"}) {
        EXPECT_FALSE(shareImage(String(name), pixels, 2, 2)) << name;
    }
    // 100000 by 1 pixels would need 400000 bytes and the array has 16, so the size has to be
    // refused before the pixels are read.
    EXPECT_FALSE(shareImage(String("big.jpg"), pixels, 100000, 1));
    EXPECT_FALSE(shareImage(String("none.jpg"), nullptr, 2, 2));
    // Still the one sheet of the successful share: a refused image must not present anything.
    EXPECT_EQ(lastShareSheet().presented, 1);
}

TEST_F(NativeUiTest, OutsideAddressesLeaveOnlyThroughTheGamesLinkOpener) {
    GameInstance game;
    std::vector<std::string> opened;
    game.setLinkHandler([&](const String& url, const String&) { opened.push_back(url.c_str()); });
    game.start(nullptr);
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        {"  https://www.qlgame.example/help  ", true}, {"qlgame://screen?id=3", true},
        {"http://plain.example/", false},             {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},                {"", false},
        // The share app's URL only as the game writes it: the fixed prefix and the escaped text.
        {"quillon-share://send?text=Join%20me%3A%20https%3A%2F%2Fa.example", true},
        {"quillon-share://send?text=", true},
        {"quillon-share://send?text=a b", false},     {"quillon-share://send?text=a&to=all", false},
        {"quillon-share://send?text=%4", false},      {"quillon-share://send?text=%zz", false},
        {"quillon-share://exec?cmd=rm", false},       {"quillon-share://send?textx=1", false},
    };
    for (const Case& c : cases) {
        // The question and the act have to agree for every text in the table.
        EXPECT_EQ(canOpenExternalUrl(String(c.text)), c.opens) << c.text;
        EXPECT_EQ(openExternalUrl(String(c.text)), c.opens) << c.text;
    }
    EXPECT_TRUE(openSitePage(String("news")));
    // The list is in order of opening, holds the first address without its outer spaces, and has
    // no trace of the refused ones.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.qlgame.example/help", "qlgame://screen?id=3",
                                                "quillon-share://send?text=Join%20me%3A%20https%3A%2F%2Fa.example",
                                                "quillon-share://send?text=", "https://www.qlgame.example/news"}));

    struct Join {
        const char* base;
        const char* path;
        const char* address;
    };
    // The join leaves exactly one slash between the parts, whether the base, the path or neither
    // brings it; an empty base gives the path alone.
    for (const Join& j : {Join{"https://a.example/", "p", "https://a.example/p"},
                          Join{"https://a.example", "/p", "https://a.example/p"},
                          Join{"https://a.example", "p", "https://a.example/p"}, Join{"", "p", "p"}}) {
        EXPECT_EQ(std::string(sitePageAddress(String(j.base), String(j.path)).c_str()), j.address);
    }
}

TEST_F(NativeUiTest, ButtonPressesReachTheReceiver) {
    struct Receiver final : INativeButtonReceiver {
        void onNativeButton() override { ++presses; }
        int presses = 0;
    } receiver;
    buttonPassthrough(); // nobody listens: nothing happens
    setButtonReceiver(&receiver);
    buttonPassthrough();
    buttonPassthrough();
    EXPECT_EQ(receiver.presses, 2);
    // The receiver is a local that was registered by pointer, so it is unregistered before it goes
    // out of scope.
    setButtonReceiver(nullptr);
    buttonPassthrough();
    EXPECT_EQ(receiver.presses, 2);
}

} // namespace
} // namespace ql
