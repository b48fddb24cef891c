#include "app/HomePanelSet.h"

#include <cstdint>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextClipSupport.h"

namespace ql {

HomePanelSet::HomePanelSet(IButtonListener* listener, Sprite* parent) : listener_(listener), parent_(parent) {
    container_.setInteractive(true);
    if (parent_ != nullptr) {
        parent_->addChild(&container_);
    }
}

HomePanelSet::~HomePanelSet() {
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        container_.removeChild(it->get());
    }
    panels_.clear();
    if (parent_ != nullptr) {
        parent_->removeChild(&container_);
    }
}

namespace {

// The slot of a panel id; -1 outside 8000..8028.
int homePanelSlot(int id) {
    const int64_t index = static_cast<int64_t>(id) - HomePanelSet::kFirstId;
    return index >= 0 && index < HomePanelSet::kSlotCount ? static_cast<int>(index) : -1;
}

} // namespace

GameButton* HomePanelSet::addPanel(int id, const String* title) {
    const int index = homePanelSlot(id);
    if (index < 0) {
        return nullptr;
    }
    if (slots_[static_cast<size_t>(index)] != nullptr) {
        reportError(String::format("the home panel set has panel %d already", id).c_str(), false);
        return slots_[static_cast<size_t>(index)];
    }
    registerPopupParts();
    auto panel = std::make_unique<GameButton>();
    panel->setup(instantiatePopupPart(text_clip_support::kFallbackExport));
    panel->setListener(listener_);
    const String key = String::format("home.panel.%d", id);
    panel->setLabel(title != nullptr ? *title : localizedTextOr(key.c_str(), key.c_str()));
    container_.addChild(panel.get());
    slots_[static_cast<size_t>(index)] = panel.get();
    panels_.push_back(std::move(panel));
    return slots_[static_cast<size_t>(index)];
}

GameButton* HomePanelSet::getPanel(int id) const {
    const int index = homePanelSlot(id);
    return index >= 0 ? slots_[static_cast<size_t>(index)] : nullptr;
}

bool HomePanelSet::isSlotUnavailable(int id) const {
    const GameButton* panel = getPanel(id);
    if (panel == nullptr) {
        return false;
    }
    if ((panel->getFlags() & RenderFlag::kDisabled) != 0 || panel->getState() == Button::kDisabled) {
        return true;
    }
    const MovieClip* clip = panel->clip();
    return id == kFramedPanel && clip != nullptr && clip->getCurrentFrame() > 0;
}

} // namespace ql
