#pragma once

#include "app/Mode.h"

// The loading mode (kind 2): the first mode of the game. Entering it starts the connection to the server;
// it stays up while the log-in and the home data arrive, and the session's dispatcher moves the game on
// to the home mode when the home data is in. Main thread only.

namespace ql {

class ClientSession;

class LoadingMode final : public ScreenMode {
public:
    explicit LoadingMode(ClientSession* session) : session_(session) {}

    void enter() override;
    void leave() override {}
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

private:
    ClientSession* session_;
    bool connectStarted_ = false;
};

} // namespace ql
