#pragma once

#include "app/FrontScreenMode.h"

// The developer title screen (kind 8): the game starts here instead of the loading mode in developer
// builds (DebugOptions enabled: the build setting QL_DEVELOPER_BUILD, or the client's --developer). It
// offers one log-in button per server environment (a credential slot of the loading state); while the
// terms are not accepted a log-in only shows a hint as a timed notice. A log-in selects the slot,
// reloads the credentials, leaves the loading mode its first notice, marks the game started and requests
// the loading mode. Main thread only.

namespace ql {

class LoadingState;

namespace title_screen {
inline constexpr const char kLoginPrefix[] = "login_"; // + the environment's name
inline constexpr const char kLoadingNoticeFormat[] = "Developer log-in: %s environment";
} // namespace title_screen

class TitleMode final : public FrontScreenMode {
public:
    explicit TitleMode(LoadingState* loading) : loading_(loading) {}

    String getName() const override { return String("title"); }
    const String& listenerText() const override;
    // The log-in button of the slot (null outside 0..4 or before enter).
    Button* loginButton(int slot) const;
    // The slot chosen by the last log-in (-1 before one).
    int chosenSlot() const { return chosenSlot_; }
    // Records the developer first start and works out the start flag (resetting the developer options when
    // a fresh start asks for it), then builds the screen.
    void enter() override;
    // The start flag of the last enter: false only for a fresh start with cache marker C present.
    bool startFlag() const { return startFlag_; }

protected:
    void buildButtons() override;
    void onScreenButton(Button* button) override;
    void updateScreen(float dt) override;

private:
    LoadingState* loading_;
    Button* loginButtons_[5] = {};
    int chosenSlot_ = -1;
    bool startFlag_ = true;
};

} // namespace ql
