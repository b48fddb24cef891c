#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/CheckButton.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

// The three-tab panel (popup kind 99): a card with a heading, a sub-heading, three tab buttons and one
// page per tab, of which only the current one shows. The tabs do not switch the panel themselves: a tab
// press asks for the tab through the popup manager (selectPopup99Tab), so that the home's switches of the
// kind-99 popup's mode and the player's presses take one path.

namespace ql {

struct TabPanelOptions {
    int selectedTab = 0; // the tab shown first (0 to 2; another value selects none)
};

class TabPanelPopup : public Popup, public IPopupModeHolder {
public:
    using PopupTagOwner = TabPanelPopup;
    static constexpr PopupInterfaceTag kPopupInterface{"tab_panel"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        if (&tag == &kPopupInterface) {
            return this;
        }
        return &tag == &IPopupModeHolder::kPopupInterface ? static_cast<IPopupModeHolder*>(this) : Popup::popupInterface(tag);
    }
    static constexpr int kKind = PopupManager::kModePopupKind;
    static constexpr int kTabCount = 3;
    static constexpr const char kClipFile[] = "builtin/tab_panel.qc";
    static constexpr const char kExport[] = "tab_panel";
    static constexpr const char* kTabNames[kTabCount] = {"tab_1", "tab_2", "tab_3"};
    static constexpr const char* kPageNames[kTabCount] = {"page_1", "page_2", "page_3"};
    static constexpr const char kPagesName[] = "pages"; // frame i shows page i, frame 3 none
    static constexpr const char* kTabLabelKeys[kTabCount] = {"tabs.first", "tabs.second", "tabs.third"};
    static constexpr const char kHeadingField[] = "heading";
    static constexpr const char kSubheadingField[] = "subheading";
    static constexpr const char kHeadingKey[] = "tabs.heading";
    static constexpr const char kSubheadingKey[] = "tabs.subheading";

    explicit TabPanelPopup(const TabPanelOptions& options = TabPanelOptions());
    ~TabPanelPopup() override;

    // The mode the home or a tab asks for: the tab of that index (0 to 2) becomes current, its page shows.
    void setPopupMode(int mode) override;
    void onBackButton(Button&) override { close(); }

    int currentTab() const { return tabs_ != nullptr ? tabs_->getSelectedIndex() : -1; }
    // The page shown (-1: none).
    int shownPage() const;
    TabGroup* tabs() const { return tabs_.get(); }
    CallbackCheckButton* tabButton(int index) const;
    // Told the new tab after each change.
    void setOnTabChanged(std::function<void(int)> onChanged) { onTabChanged_ = std::move(onChanged); }
    int tabChanges() const { return tabChanges_; }

private:
    friend bool setupTabPanel(TabPanelPopup& panel, const TabPanelOptions& options);
    void showPage(int index);
    void onTabSelected(int index);

    std::unique_ptr<TabGroup> tabs_;
    CallbackCheckButton* tabButtons_[kTabCount] = {nullptr, nullptr, nullptr};
    std::function<void(int)> onTabChanged_;
    int tabChanges_ = 0;
};

// Builds the panel on its clip: the clip from the built-in export (interactive), the heading and
// sub-heading from their keys, the tab group with three tab buttons (the third calls selectPopup99Tab2,
// the others selectPopup99Tab with their index), each labelled from its key, and the tab the options name
// selected. False (reported) when the clip could not be made.
bool setupTabPanel(TabPanelPopup& panel, const TabPanelOptions& options);
// The open popup of kind 99 shows tab `index` (0 to 2). False, changing nothing, for another index or
// without such a popup (or without a popup manager).
bool selectPopup99Tab(int index);
// The third tab's press.
bool selectPopup99Tab2();

// Registers the built-in clip file of the panel (again: the same file).
void registerTabPanelParts();

} // namespace ql
