#pragma once

#include "core/String.h"
#include "ui/Button.h"

// Small button listeners that popups and pages hand to buttons which are not their own children's
// listeners: one closes its owner panel on one particular button, one passes a pressed button's data to a
// callback object and closes the owning page, and one only answers its owner's name. Main thread only.

namespace ql {

class Panel;
class TabPage;

// Closes the owner (`Panel::close`) when its close button is pressed; any other button is ignored. Neither
// the owner nor the button is owned; the owner outlives the listener.
class PanelCloseButtonListener final : public IButtonListener {
public:
    PanelCloseButtonListener(Panel& owner, const Button* closeButton) : owner_(owner), closeButton_(closeButton) {}

    void setCloseButton(const Button* closeButton) { closeButton_ = closeButton; }
    const Button* closeButton() const { return closeButton_; }
    void onButtonPressed(Button& button) override;

private:
    Panel& owner_;
    const Button* closeButton_ = nullptr;
};

// What a page's owner is told when one of the page's choices is pressed: the pressed button's data (the
// data pointer of a `CallbackButton`, null for any other button).
class IButtonDataCallback {
public:
    virtual ~IButtonDataCallback() = default;
    virtual void onButtonData(void* data) = 0;
};

// Passes the pressed button's data to the callback object (when there is one), then closes the page
// (`TabPage::close`). Neither is owned; both outlive the listener.
class PageDataButtonListener final : public IButtonListener {
public:
    PageDataButtonListener(TabPage& page, IButtonDataCallback* callback) : page_(page), callback_(callback) {}

    void onButtonPressed(Button& button) override;

private:
    TabPage& page_;
    IButtonDataCallback* callback_ = nullptr;
};

// A listener whose name is a text its owner keeps (read each time it is asked, so a renamed owner is
// answered by its new name); a press does nothing. The text outlives the listener.
class OwnerTextListener final : public IButtonListener {
public:
    explicit OwnerTextListener(const String& ownerText) : ownerText_(ownerText) {}

    const String& listenerText() const override { return ownerText_; }
    void onButtonPressed(Button&) override {}

private:
    const String& ownerText_;
};

} // namespace ql
