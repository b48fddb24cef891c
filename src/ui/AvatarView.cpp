#include "ui/AvatarView.h"

#include "data/GameData.h"
#include "data/rows/Table28Data.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

namespace ql {

std::unique_ptr<DataClipSlot> playerIconSlot(const GameData* row) {
    if (const auto* icon = dynamic_cast<const Table28Data*>(row)) {
        return std::make_unique<DataClipSlot>(icon->getClip(), icon->getClipExport());
    }
    return DataClipSlot::forRow(row);
}

AvatarView::AvatarView(MovieClip* part, const GameData* avatarRow) : row_(avatarRow) {
    if (part == nullptr || avatarRow == nullptr || part->getChildByName(kPlace) == nullptr) {
        return;
    }
    constexpr int kStretchToPlaceholder = 3;
    slot_ = playerIconSlot(avatarRow);
    slot_->placeAtPlaceholder(part, String(kPlace), kStretchToPlaceholder, 0);
    part->setChildVisible(kPlace, false);
    part->setChildVisible(kSample, false);
}

AvatarView::~AvatarView() {
    if (slot_ != nullptr) {
        slot_->removeFromParent();
    }
}

} // namespace ql
