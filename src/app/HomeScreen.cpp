#include "app/HomeScreen.h"

#include "home/HomeModel.h"

#include "ui/PopupManager.h"

namespace ql {

namespace {

HomeScreen::Maker& installedMaker() {
    static HomeScreen::Maker maker = nullptr;
    return maker;
}

} // namespace

HomeScreen::~HomeScreen() = default;

bool HomeScreen::selectedEntryIsNotKind12() const {
    const ProfileEntry* entry = selectedEntry();
    return entry == nullptr || entry->getId() != 12;
}

void HomeScreen::setMaker(Maker maker) { installedMaker() = maker; }

HomeScreen::Maker HomeScreen::maker() { return installedMaker(); }

std::unique_ptr<HomeScreen> HomeScreen::make(HomeScreenHolder& holder) {
    if (Maker maker = installedMaker()) {
        if (std::unique_ptr<HomeScreen> screen = maker(holder)) {
            return screen;
        }
    }
    return std::make_unique<HomeScreen>();
}

bool HomeScreen::liftHomeBar(bool lift) {
    if (!lift) {
        return addChildAt(&homeBar_, homeBarIndex_);
    }
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr && popups->layer(2).addChild(&homeBar_);
}

} // namespace ql
