#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// The request panel (kind 33): asks the player to confirm a pending request. It is made for a 64-bit
// request value (the id the request is about) and the object that asked for it; made, it asks for the
// value's details (the message of service 11, type 14302, carrying the value). State 1: nothing to send
// (its action button only closes it); state 2: ready (the action button sends the request once: the
// message of service 11, type 14308, which carries no fields; the three buttons are then disabled and the
// state is 3, waiting; a request that cannot be sent is reported and the panel stays ready). The two close buttons close it. A tap outside closes it while its state is 1 or 2.
//
// The waiting form is made for a player id and a text: it asks for the player's view at once (14302 with
// the id), shows no buttons, and is waiting (state 3) when that request went out. While it waits and the
// reply has not come, a wait longer than kWaitSeconds (strictly) sets state 4, sends 14317 with the id and
// the text, and closes the panel. The reply handling may set the state (setRequestState).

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
    // Shown in the ordinary form, hidden in the waiting form.
    static constexpr const char kMarkNames[2][16] = {"request_icon", "request_badge"};
    static constexpr float kWaitSeconds = 1.0f;
    static constexpr int kViewRequestType = 14302;
    static constexpr int kTimeoutType = 14317;

    // Sends a message of (service, type) carrying the value when one is given, else no fields; false when
    // it could not be sent.
    using Sender = std::function<bool(int service, int type, const int64_t* value)>;

    // `value` is read when the panel is made (null counts as 0): a value of 0 starts in state 1, another in
    // state 2.
    RequestPanel(const int64_t* value, const void* owner, Sender sender);

    // What the waiting form sends and asks: the view request with the id, the timeout message with the id
    // and the text (false when not sent), and whether the reply has come (none: it has not).
    struct WaitServices {
        std::function<bool(int service, int type, const LongId& id)> sendId;
        std::function<bool(int service, int type, const LongId& id, const String& text)> sendIdAndText;
        std::function<bool()> replyArrived;
    };
    RequestPanel(const LongId& playerId, const String& text, WaitServices services);
    ~RequestPanel() override;

    void update(float dt) override;
    void setRequestState(int state) { state_ = state; }
    bool isWaitingForm() const { return waiting_; }
    const LongId& playerId() const { return playerId_; }
    const String& waitText() const { return text_; }
    float waitElapsed() const { return elapsed_; }
    float waitThreshold() const { return waitThreshold_; }

    bool closesOnOutsideTap() const override { return state_ == 1 || state_ == 2; }
    void onButtonPressed(Button& button) override;

    int requestState() const { return state_; }
    int64_t requestValue() const { return value_; }
    const void* owner() const { return owner_; }
    int messagesSent() const { return sent_; }
    GameButton* actionButton() const { return action_; }
    GameButton* closeButton(int index) const { return index == 0 || index == 1 ? close_[index] : nullptr; }

private:
    // The panel's clip, centred on the usable screen (null when the file lacks it).
    MovieClip* loadCentredClip();

    int64_t value_;
    const void* owner_ = nullptr;
    Sender sender_;
    WaitServices services_;
    LongId playerId_;
    String text_;
    float waitThreshold_ = kWaitSeconds;
    float elapsed_ = 0.0f;
    bool waiting_ = false;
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
