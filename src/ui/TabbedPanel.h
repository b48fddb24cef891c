#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The five-tab panel: a content clip of five tab clips, each with a button labelled by the tab's name (the
// first tab also has a second button). One tab shows at a time and takes the touches; a tab's button
// selects its tab and tells the listener; the second button goes to the listener's own operation. The
// screen below is not shaded.

namespace ql {

class Button;
class MovieClip;

namespace tabbed_panel {
inline constexpr const char kExport[] = "tabbed_panel";
inline constexpr const char kContentExport[] = "tab_content";
inline constexpr const char kTabButton[] = "tab_btn";
inline constexpr const char kExtraButton[] = "extra_btn";
inline constexpr const char kLabelField[] = "ok_label";
inline constexpr int kTabCount = 5;
inline constexpr const char kTabNames[kTabCount][8] = {"tab_0", "tab_1", "tab_2", "tab_3", "tab_4"};
inline constexpr const char kTabLabelKeys[kTabCount][20] = {"tabs.overview", "tabs.members", "tabs.rewards",
                                                            "tabs.history", "tabs.settings"};
inline constexpr const char kTabLabelTexts[kTabCount][12] = {"Overview", "Members", "Rewards", "History", "Settings"};
inline constexpr const char kFallbackKey[] = "tabs.tab";
} // namespace tabbed_panel

class ITabbedPanelListener {
public:
    virtual ~ITabbedPanelListener() = default;
    // The button of tab `index` was pressed (`wasSelected`: its tab showed already).
    virtual void onTabButton(int index, bool wasSelected) = 0;
    virtual void onExtraButton() = 0;
};

class TabbedPanel : public Popup {
public:
    explicit TabbedPanel(ITabbedPanelListener* listener);
    ~TabbedPanel() override;

    // The stored name of tab 0 to 4; another index is reported and gives the empty name.
    static String tabName(int index);
    // Shows tab `index` (interactive) and hides the one shown before; an index outside 0..4 is reported.
    void selectTab(int index);
    int selectedTab() const { return selected_; }
    MovieClip* tabClip(int index) const;
    Button* tabButton(int index) const;
    Button* extraButton() const { return extra_; }

    void onButtonPressed(Button& button) override;
    bool closesOnOutsideTap() const override { return false; }

private:
    ITabbedPanelListener* listener_ = nullptr;
    std::unique_ptr<MovieClip> content_;
    std::vector<MovieClip*> tabs_;
    std::vector<Button*> buttons_;
    Button* extra_ = nullptr;
    int selected_ = -1;
};

} // namespace ql
