#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The request panel (kind 33): asks the player to confirm a pending request. It is made for a 64-bit
// request value (the id the request is about) and the object that asked for it; made, it asks for the
// value's details (the message of service 11, type 14302, carrying the value). State 1: nothing to send
// (its action button only closes it); state 2: ready (the action button sends the request once: the
// message of service 11, type 14308, which carries no fields; the three buttons are then disabled and the
// state is 3, waiting; a request that cannot be sent is reported and the panel stays ready). The two close buttons close it. A tap outside closes it while its state is 1 or 2.

namespace ql {

class GameButton;

class RequestPanel : public Popup {
public:
    static constexpr int kKind = 33;
    static constexpr int kService = 11;
    static constexpr int kMessageType = 14308;
    static constexpr const char kClipFile[] = "builtin/request_panel.qc";
    static constexpr const char kExport[] = "request_panel";
    static constexpr const char kCloseNames[2][16] = {"close_btn", "cancel_btn"};
    static constexpr const char kActionName[] = "action_btn";
    static constexpr const char kTitleField[] = "title";
    static constexpr const char kMessageField[] = "message";
    static constexpr const char kTitleKey[] = "request.title";
    static constexpr const char kMessageKey[] = "request.message";

    static constexpr int kDetailsMessageType = 14302;

    // Sends a message of (service, type) carrying the value when one is given, else no fields; false when
    // it could not be sent.
    using Sender = std::function<bool(int service, int type, const int64_t* value)>;

    // `value` is read when the panel is made (null counts as 0): a value of 0 starts in state 1, another in
    // state 2.
    RequestPanel(const int64_t* value, const void* owner, Sender sender);
    ~RequestPanel() override;

    bool closesOnOutsideTap() const override { return state_ == 1 || state_ == 2; }
    void onButtonPressed(Button& button) override;

    int requestState() const { return state_; }
    int64_t requestValue() const { return value_; }
    const void* owner() const { return owner_; }
    int messagesSent() const { return sent_; }
    GameButton* actionButton() const { return action_; }
    GameButton* closeButton(int index) const { return index == 0 || index == 1 ? close_[index] : nullptr; }

private:
    int64_t value_;
    const void* owner_;
    Sender sender_;
    int state_ = 1;
    int sent_ = 0;
    GameButton* action_ = nullptr;
    GameButton* close_[2] = {nullptr, nullptr};
};

// The request panel's create function: the arguments go to the constructor unchanged.
std::unique_ptr<RequestPanel> createRequestPanel(const int64_t* value, const void* owner, RequestPanel::Sender sender);

// Registers the built-in clip of the request panel (again: the same file).
void registerRequestPanelParts();

} // namespace ql
