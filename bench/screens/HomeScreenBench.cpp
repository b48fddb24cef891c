// The home screen's per-frame work against drawing the same display tree:
//  - BM_HomeScreenUpdate: HomeLayoutScreen::update on the sample home layout with its context menu open
//    and popping in and out, a popup on top (the fade and the corner clip's checks run);
//  - BM_HomeScreenDraw: Stage::drawFrame of the same stage on the null device (the traversal that every
//    frame pays anyway), the reference.
// The goal is an update well below a millisecond, and small beside the draw.

#include <benchmark/benchmark.h>

#include <memory>

#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace {

class TopPopup final : public ql::Popup {
public:
    TopPopup() : Popup(500) {}
};

struct Home {
    ql::Stage stage;
    std::unique_ptr<ql::HomeLayoutScreen> screen;

    Home() {
        stage.setViewport(1024, 576);
        ql::setMainStage(&stage);
        ql::PopupManager::createInstance();
        screen = std::make_unique<ql::HomeLayoutScreen>();
        stage.root().addChildAt(screen.get(), 0);
        ql::PopupManager::findInstance()->showPopup(std::make_unique<TopPopup>());
        screen->toggleSideMenu(false, false);
    }
    ~Home() {
        stage.root().removeAllChildren();
        screen.reset();
        ql::PopupManager::destroyInstance();
        ql::setMainStage(nullptr);
    }
};

void BM_HomeScreenUpdate(benchmark::State& state) {
    Home home;
    ql::HomePanelSet& set = home.screen->panelSet();
    ql::Button* anchor = home.screen->findRoleButton(ql::kHomePlayButton);
    int frame = 0;
    for (auto _ : state) {
        // The context menu opens and closes every 30 frames: the transition always has work.
        if (++frame % 30 == 0) {
            if (set.target() != nullptr) {
                set.close();
            } else {
                set.openAt(ql::LongId(1, frame), *anchor, true);
            }
        }
        home.screen->update(1.0f / 60.0f);
    }
}
BENCHMARK(BM_HomeScreenUpdate);

void BM_HomeScreenDraw(benchmark::State& state) {
    Home home;
    home.screen->panelSet().openAt(ql::LongId(1, 1), *home.screen->findRoleButton(ql::kHomePlayButton), true);
    home.screen->update(1.0f / 60.0f);
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    for (auto _ : state) {
        renderer.beginFrame(1024, 576);
        home.stage.drawFrame(renderer, 1024, 576, 1.0f / 60.0f);
        renderer.flush();
        renderer.endFrame();
    }
}
BENCHMARK(BM_HomeScreenDraw);

} // namespace
