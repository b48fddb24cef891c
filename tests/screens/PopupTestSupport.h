#pragma once

// The pieces the screens' popup tests share: frames and taps on a fixture's stage, a popup counting its
// refreshes, a text table filled from pairs, the current home entered through its own mode manager and the
// page services' sent messages, and a home run on the test's own mode manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CurrentHome.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "StageTaps.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/LongId.h"
#include "net/CatalogueMessage.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/PageServices.h"
#include "ui/DisplayObject.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {

// A popup (of the character popup's kind) that counts its refreshes in a count that outlives it.
class RefreshCountingPopup final : public Popup {
public:
    explicit RefreshCountingPopup(int* refreshes) : Popup(PopupManager::kCharacterPopupKind), refreshes_(refreshes) {}
    void refresh() override { ++*refreshes_; }

private:
    int* refreshes_;
};

// Whether the popup is closing, closed or already gone from the manager (a closed popup is deleted by a
// later frame: it is only read while the manager still holds it).
inline bool closingOrGone(const PopupManager& popups, const Popup* popup) {
    for (int i = 0; i < popups.getPopupCount(); ++i) {
        if (popups.getPopupAt(i) == popup) {
            return popup->isClosing() || popup->isClosed();
        }
    }
    return true;
}

// A text table in memory holding the (key, text) pairs, installed while it lives.
inline std::unique_ptr<MemoryTexts> memoryTexts(std::initializer_list<std::pair<std::string, const char*>> entries) {
    auto texts = std::make_unique<MemoryTexts>();
    for (const auto& [key, text] : entries) {
        texts->texts.emplace(key, String(text));
    }
    return texts;
}

// The fixture with the screens library's popup kinds registered once its SetUp has gone well.
template <class Fixture>
class WithScreensKinds : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        registerScreensLibraryKinds();
    }
};

// Frames of a fixture's game stage drawn on a null device, and taps that reach what the last frame drew
// through a touch dispatcher on that stage. `Fixture` holds `game` and `popups` (the popup manager found
// anew at each use); the dispatcher hears the stage from the fixture's SetUp to its TearDown.
template <class Fixture>
class PopupStage : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        touches.addReceiver(this->game.getStage());
    }
    void TearDown() override {
        touches.removeReceiver(this->game.getStage());
        Fixture::TearDown();
    }
    // One frame of `dt` seconds: the popup manager's update, then the stage drawn.
    void frame(float dt = 0.05f) {
        this->popups->update(dt);
        renderer.beginFrame(1024, 576);
        this->game.getStage()->drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Frames enough for a popup shown to finish opening.
    void settle() { frames(30); }
    // A tap at the object's centre, then a frame.
    void tap(DisplayObject& object) {
        tapStageCentre(touches, object);
        frame();
    }

    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
};

// A home made current through its own mode manager (enterCurrentHome); a fixture mixes it in, enters
// where the home is wanted and leaves in its TearDown before its base's.
class RunningHome {
protected:
    HomeMode& enterRunningHome(const LongId& player) {
        running = &enterCurrentHome(session, modes, player);
        return *running;
    }
    // The home's popup manager ended, the game's mode manager back and the home factory cleared.
    void leaveRunningHome(GameInstance& game) {
        PopupManager::destroyInstance();
        modes.reset();
        setModeManager(game.modeManager());
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }

    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode* running = nullptr;
};

// A home run on the test's own session and mode manager over home data the fills shape (ReadyHome's
// deliverHomeData and runHome); the manager before it stays in saved_. A fixture mixes it in and calls
// leaveOwnHome in its TearDown before its base's.
class OwnHomeModes {
protected:
    HomeMode* runOwnHome(const ReadyHome::Fill& fill = nullptr, const ReadyHome::ContextFill& contextFill = nullptr,
                         int32_t stage = 2, const ReadyHome::PlayerFill& playerFill = nullptr) {
        saved_ = getModeManager();
        setModeManager(&modes_);
        ReadyHome::deliverHomeData(session_, fill, contextFill, stage, playerFill);
        return ReadyHome::runHome(session_, modes_);
    }
    // The home's popups closed and the manager before it back, where a home was run; another may run then.
    void leaveOwnHome() {
        if (saved_ != nullptr || getModeManager() == &modes_) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->closeAll();
                popups->update(0.016f);
            }
            setModeManager(saved_);
        }
        saved_ = nullptr;
    }

    ClientSession session_{ConnectionSettings{}, ClientVersion{}};
    ModeManager modes_;
    ModeManager* saved_ = nullptr;
};

// The messages the pages send, caught at the page services: each one's type and its "playerId" field
// (none where the message has no such field). A fixture mixes it in, catches in SetUp and releases in
// TearDown.
class PageSends {
protected:
    struct Sent {
        int32_t type = 0;
        LongId id;
    };
    void catchPageSends() {
        PageServices::instance().send = [this](MessagePtr message) {
            Sent s;
            s.type = message->messageType();
            auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get());
            if (catalogue != nullptr && catalogue->fields().indexOf("playerId") >= 0) {
                s.id = catalogue->fields().at("playerId").id;
            }
            sent.push_back(s);
            return true;
        };
    }
    static void releasePageSends() { PageServices::reset(); }

    std::vector<Sent> sent;
};

} // namespace ql::test
