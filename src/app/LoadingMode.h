#pragma once

#include <memory>

#include "app/Mode.h"
#include "ui/LoadingScreen.h"

// The loading mode (kind 2): the first mode of the game. Entering it starts the connection to the server;
// it stays up while the log-in and the home data arrive, and the session's dispatcher moves the game on
// to the home mode when the home data is in. While it is up, the loading screen (an export of the main
// clip file, when that file is loaded) shows on the game's stage with the load progress. Main thread only.

namespace ql {

class ClientSession;

class LoadingMode final : public ScreenMode {
public:
    explicit LoadingMode(ClientSession* session) : session_(session) {}

    void enter() override;
    void leave() override { screen_.reset(); }
    bool isReady() const override { return true; }
    void loadStep(float /*dt*/) override {}
    float getLoadProgress() const override;
    String getName() const override { return String("loading"); }
    void update(float time, float dt) override;
    void onTouch1(int) override {}
    void onTouch2(int) override {}
    void onTouch3(int) override {}
    void onTouchCancelled(int) override {}

    bool connectStarted() const { return connectStarted_; }
    const LoadingScreen* screen() const { return screen_.get(); }

private:
    ClientSession* session_;
    std::unique_ptr<LoadingScreen> screen_;
    bool connectStarted_ = false;
};

} // namespace ql
