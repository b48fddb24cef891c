/*
 * Fills a popup with a content clip of five tabs, shows one at a time and passes the button
 * presses on to a listener. The constructor hides each tab it finds, adopts its button and then
 * selects tab 0; from there selectTab moves visibility and touch from the old tab to the new one.
 * tabs_ and buttons_ run in parallel, indexed by tab number, with null where the clip lacks a
 * part.
 */
#include "ui/TabbedPanel.h"

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String tabbedPanelExport() {
    // Called as an argument of the base constructor, because the body of TabbedPanel's constructor
    // would run only after Popup has been built.
    registerPopupParts(); // the parts are registered before the panel's clip is made from them
    return String(tabbed_panel::kExport);
}

} // namespace

String TabbedPanel::tabName(int index) {
    if (index < 0 || index >= tabbed_panel::kTabCount) {
        reportError(String::format("the tabbed panel has no tab %d", index));
        return String();
    }
    return String(tabbed_panel::kTabNames[index]);
}

TabbedPanel::TabbedPanel(ITabbedPanelListener* listener) : Popup(kDefaultKind, tabbedPanelExport()), listener_(listener) {
    MovieClip* clip = getClip();
    // After an early return both lists are empty and selected_ is -1, so tabClip and tabButton
    // give null.
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    content_ = instantiatePanelPart(String(kPopupClipFile), String(tabbed_panel::kContentExport));
    if (content_ == nullptr) {
        return;
    }
    // The parent gets a plain pointer; content_ keeps the ownership, and the destructor undoes
    // this link.
    clip->addChild(content_.get());
    content_->setInteractive(true);
    for (int i = 0; i < tabbed_panel::kTabCount; ++i) {
        MovieClip* tab = content_->findMovieClip(tabName(i).c_str());
        Button* button = nullptr;
        if (tab == nullptr) {
            warningLog(String::format("the tabbed panel has no clip %s", tabbed_panel::kTabNames[i]).c_str());
        } else {
            tab->gotoAndStop(0);
            // Every tab starts hidden and without touches, so selectTab has to hide only the one
            // shown before.
            tab->setVisible(false);
            tab->setInteractive(false);
            if (tab->getChildByName(tabbed_panel::kTabButton) == nullptr) {
                warningLog(String::format("the tab %s has no button", tabbed_panel::kTabNames[i]).c_str());
            } else if (GameButton* made = adoptGameButton(*tab, tabbed_panel::kTabButton)) {
                made->setListener(this);
                String label = popupPartsText(tabbed_panel::kTabLabelKeys[i], tabbed_panel::kTabLabelTexts[i]);
                // An empty label is replaced by the general one, so the button does not stay
                // blank.
                if (label.isEmpty()) {
                    label = popupPartsText(tabbed_panel::kFallbackKey, "Tab");
                }
                setPopupButtonLabel(made, tabbed_panel::kLabelField, label);
                button = made;
            }
            if (i == 0 && tab->getChildByName(tabbed_panel::kExtraButton) != nullptr) {
                if (GameButton* made = adoptGameButton(*tab, tabbed_panel::kExtraButton)) {
                    made->setListener(this);
                    setPopupButtonLabel(made, "cancel_label", popupPartsText("tabs.more", "More"));
                    extra_ = made;
                }
            }
        }
        // Pushed even when null, to keep positions equal to tab numbers: without tab_2, tab_3 is
        // still found at 3.
        tabs_.push_back(tab);
        buttons_.push_back(button);
    }
    // Needs the filled lists. selected_ is still -1, so there is no earlier tab to hide.
    selectTab(0);
    setUpPopupFields(*content_);
    refreshTextFieldsRecursive(content_.get(), true, false, true);
    setSize(360.0f, 200.0f);
}

TabbedPanel::~TabbedPanel() {
    if (content_ != nullptr) {
        // content_ is destroyed before the Popup base, so it leaves its parent here, while both
        // still exist.
        content_->removeFromParent();
    }
}

MovieClip* TabbedPanel::tabClip(int index) const {
    return index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[static_cast<size_t>(index)] : nullptr;
}

Button* TabbedPanel::tabButton(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(index)] : nullptr;
}

void TabbedPanel::selectTab(int index) {
    if (index < 0 || index >= tabbed_panel::kTabCount) {
        reportError(String::format("the tabbed panel has no tab %d", index));
        return;
    }
    // Selecting the current tab again skips the hiding and just shows it once more.
    if (MovieClip* before = tabClip(selected_); before != nullptr && selected_ != index) {
        before->setVisible(false);
        before->setInteractive(false);
    }
    if (MovieClip* tab = tabClip(index)) {
        tab->setVisible(true);
        tab->setInteractive(true);
    }
    // Set even if the tab has no clip; then no tab is visible.
    selected_ = index;
}

void TabbedPanel::onButtonPressed(Button& button) {
    if (&button == extra_) {
        if (listener_ != nullptr) {
            listener_->onExtraButton();
        }
        return;
    }
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        if (buttons_[static_cast<size_t>(i)] == &button) {
            // Read before selectTab overwrites selected_: with tab 2 selected, a press on 2 gives
            // true and a press on 4 gives false. The listener is called after the switch, so
            // selectedTab already names the new tab.
            const bool wasSelected = i == selected_;
            selectTab(i);
            if (listener_ != nullptr) {
                listener_->onTabButton(i, wasSelected);
            }
            return;
        }
    }
    Popup::onButtonPressed(button); // the close button
}

} // namespace ql
