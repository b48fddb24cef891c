#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// Two popups over the running home: one that waits for the home model to report a value, and one that
// shows a data row beside the player's cached row under two tabs. Main thread.

namespace ql {

class GameButton;
class GameData;
class HomeMode;
class MovieClip;

// Waits for the home model's value kWatchedKey to become 1: every frame it runs the panel's update and its
// content's (a counter of the seconds waited), and once a second (first just before the first second is
// over) it tests the value; when it is set, a
// centred white floating text says so and the popup closes. Kind 11.
class WatchPopup : public Popup {
public:
    static constexpr int kKind = 11;
    static constexpr int kWatchedKey = 103;
    static constexpr float kTestSeconds = 1.0f;
    // The first test comes just before the first second is over.
    static constexpr float kFirstTestSeconds = 0.9f;
    static constexpr const char kDoneKey[] = "TID_WATCH_POPUP_DONE";

    explicit WatchPopup(HomeMode* home);
    ~WatchPopup() override;
    void update(float dt) override;

    // How often the watched value was tested, and the seconds until the next test.
    int tests() const { return tests_; }
    float countdown() const { return countdown_; }
    ScalableWidget* contentObject() const { return counter_.get(); }

private:
    HomeMode* home_ = nullptr;
    std::unique_ptr<ScalableWidget> counter_;
    float countdown_ = kFirstTestSeconds;
    float waited_ = 0.0f;
    int tests_ = 0;
};

// A data row and a value under two tabs: the first shows the row, the second the player's cached row
// (only when the player holds at least one: otherwise the tab bar and the second content are hidden and
// the popup takes a fixed title). Back closes it. Kind 76. Every frame the chosen tab's clip shows frame 0
// and the other's frame 1, and the content of the chosen tab alone is shown. The first tab chooses the
// row, the second the cached row (only while the player holds one); any other button refreshes the home
// screen before the popup's own handling.
class TwoTabRowPopup : public Popup {
public:
    static constexpr int kKind = 76;

    TwoTabRowPopup(const GameData* row, int32_t value, HomeMode* home = nullptr);
    ~TwoTabRowPopup() override;

    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void onBackButton(Button&) override { close(); }
    void close() override { Popup::close(); }
    // Showing the popup keeps the tab state: the content of the other tab, the marks and, without cached
    // rows, the tab bar stay hidden.
    void setVisible(bool visible) override;

    const GameData* row() const { return row_; }
    int32_t value() const { return value_; }
    bool hasCachedRows() const { return cached_; }
    GameButton* firstTab() const { return tabs_[0]; }
    GameButton* secondTab() const { return tabs_[1]; }
    MovieClip* tabBar() const { return tabBar_; }
    // The content shown: 0 the row's, 1 the cached row's.
    int shownTab() const { return shown_; }
    MovieClip* contentOf(int tab) const { return tab == 0 || tab == 1 ? contents_[tab] : nullptr; }

private:
    void showTab(int tab);
    void hideUnusedParts();

    // The tab clips' frames for the chosen tab.
    void showTabFrames();

    HomeMode* home_ = nullptr;
    const GameData* row_ = nullptr;
    int32_t value_ = 0;
    bool cached_ = false;
    MovieClip* tabBar_ = nullptr;
    MovieClip* contents_[2] = {};
    GameButton* tabs_[2] = {};
    int shown_ = 0;
};

} // namespace ql
