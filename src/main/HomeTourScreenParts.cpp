#include "main/HomeTourScreenParts.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "ui/BadgeTabButton.h"
#include "ui/Button.h"
#include "ui/ImageShape.h"
#include "ui/MovieClip.h"
#include "ui/RecordListScreen.h"
#include "ui/RequirementBox.h"
#include "ui/TextField.h"

namespace {

struct ScreenPartsImageReady : ql::IImageShapeListener {
    int width = 0, height = 0, calls = 0;
    void onImageReady(ql::ImageShape&, int w, int h) override {
        width = w;
        height = h;
        ++calls;
    }
};

struct ScreenPartsOwner : ql::IButtonListener {
    int presses = 0;
    void onButtonPressed(ql::Button&) override { ++presses; }
};

const char* screenPartsBlockText(ql::ScalableWidget& block) {
    ql::TextField* field = block.getClip() != nullptr ? block.getClip()->findTextField("text") : nullptr;
    return field != nullptr ? field->getText().c_str() : "";
}

} // namespace

void runHomeTourScreenParts(double seconds) {
    auto line = [seconds](const char* format, auto... values) {
        std::printf("[%7.3f] home popups: ", seconds);
        std::printf(format, values...);
        std::printf("\n");
        std::fflush(stdout);
    };
    ql::HomeMode* home = ql::runningHomeMode();
    const ql::PlayerState* player = home != nullptr ? home->logic().getPlayerState() : nullptr;
    if (home == nullptr || player == nullptr) {
        line("screen parts: no home");
        return;
    }

    // Badge tabs: the first two count the home's attention marks of groups 0 and 1, the third is empty.
    ql::TabGroup group;
    std::vector<std::unique_ptr<ql::BadgeTabButton>> tabs;
    const int counts[3] = {home->logic().countAttentionMarks(0), home->logic().countAttentionMarks(1), 0};
    for (int i = 0; i < 3; ++i) {
        auto tab = std::make_unique<ql::BadgeTabButton>(&group);
        tab->setup(ql::makeBadgeTabClip());
        tab->setBadgeLayout(40.0f, 52.0f, 1.0f);
        tab->setCount(counts[i], false);
        tabs.push_back(std::move(tab));
    }
    group.selectIndex(0);
    tabs[1]->press(); // the player picks the second tab
    auto shown = [&tabs](int i) { return tabs[static_cast<size_t>(i)]->badge() != nullptr && tabs[static_cast<size_t>(i)]->badge()->isVisible(); };
    line("badge tabs: counts %d/%d/%d, badges %s/%s/%s, tab %d checked, its badge at x %.0f", counts[0], counts[1],
         counts[2], shown(0) ? "shown" : "hidden", shown(1) ? "shown" : "hidden", shown(2) ? "shown" : "hidden",
         group.getSelectedIndex() + 1, tabs[1]->badge() != nullptr ? tabs[1]->badge()->getX() : -1.0f);

    // The requirement box two levels above the player's, its button pressed; then at the player's level.
    const int level = home->logic().getLevelFromPoints();
    ScreenPartsOwner owner;
    ql::Sprite below;
    ql::RequirementBox ahead = ql::buildRequirementBox(below, {level, level + 2, 0, &owner});
    if (ahead.button != nullptr) {
        ahead.button->press();
    }
    ql::Sprite reached;
    ql::RequirementBox met = ql::buildRequirementBox(reached, {level, level, 2, &owner});
    line("requirement box: level %d of %d: %zu block(s), \"%s\", button pressed %d; at level %d: %zu block(s), \"%s\"",
         level, level + 2, ahead.blocks.size(), ahead.blocks.empty() ? "" : screenPartsBlockText(*ahead.blocks[0]),
         owner.presses, level, met.blocks.size(), met.blocks.empty() ? "" : screenPartsBlockText(*met.blocks.back()));

    // The list screen of a settings record of kind 31 with one row per character the player holds (at most
    // four); the player then picks the third tab.
    ql::RecordListSettings record;
    record.kind = 31;
    for (const ql::GameData* row : player->collectDerivedList(0)) {
        if (row != nullptr && record.rows.size() < 4) {
            record.rows.push_back(row->getName());
        }
    }
    ql::RecordListScreen screen(record, 360.0f, 300.0f);
    int picked = 0;
    screen.setOnTab([&picked](int kind) { picked = kind; });
    const int selectedFirst = screen.tabs().getSelectedIndex() + 1;
    if (screen.tabs().size() == 3) {
        screen.tabs().at(2)->press();
    }
    line("record list of kind %d: tab %d selected, mode button %s, %d row(s) down to %.0f; tab %d picked: kind %d",
         record.kind, selectedFirst, screen.kindInRange() ? "lit" : "dim", screen.rowCount(), screen.runningHeight(),
         screen.tabs().getSelectedIndex() + 1, picked);

    // Image shapes: a shipped picture shown at once with its size, and one whose file is not there yet.
    ScreenPartsImageReady ready;
    ql::ImageShape picture(ql::String("checker.png"), &ready, false, -1, nullptr, 7);
    ql::ImageShape waiting(ql::String("not_shipped.png"), &ready, false, -1, nullptr, 0);
    line("image shapes: %s shown at %dx%d (%d ready call(s), value %d); %s waiting: %s", picture.fullPath().c_str(),
         ready.width, ready.height, ready.calls, picture.value(), waiting.fullPath().c_str(),
         waiting.isPending() && !waiting.fileArrived() ? "yes" : "no");
}
