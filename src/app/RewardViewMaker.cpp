/*
 * Passes requests for reward views and popups on to callbacks installed at run time. One shared
 * RewardViewMaker holds them; installRewardViewMaker swaps it, and each forwarding function looks
 * up its callback at the moment of the call, so a new maker takes effect at once. The remaining
 * functions do not use that state: they find display names, pick clip frames, lay out grids and
 * write a debug line.
 */
#include "app/RewardViewMaker.h"

#include <algorithm>
#include <utility>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "home/HomeSettings.h"
#include "home/RewardLists.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"

namespace ql {

namespace {

RewardViewMaker& installedMaker() {
    // Built on the first call with every callback empty, so a request made before any install gets
    // null or false.
    static RewardViewMaker maker;
    return maker;
}

} // namespace

String localizedRowName(const GameData* row) {
    if (row == nullptr) {
        return String();
    }
    const String& key = row->getTextKey();
    if (!key.isEmpty()) {
        const String* text = localize(key);
        // A text equal to its own key counts as missing, so the row's name is shown rather than a
        // raw key.
        if (text != nullptr && !text->isEmpty() && *text != key) {
            return *text;
        }
    }
    return row->getNameString();
}

RewardViewMaker installRewardViewMaker(RewardViewMaker maker) {
    // After the swap the parameter holds the previous maker, so a caller can restore it by
    // installing the returned value.
    std::swap(installedMaker(), maker);
    return maker;
}

const RewardViewMaker& rewardViewMaker() { return installedMaker(); }

std::unique_ptr<DisplayObject> makeRewardEntryView(const RewardEntry& reward, int32_t layout) {
    const RewardViewMaker& maker = installedMaker();
    // Each callback is tested by itself, since an installed maker may fill only some of them and
    // calling an empty std::function throws.
    return maker.entryView ? maker.entryView(reward, layout) : nullptr;
}

std::unique_ptr<DisplayObject> makeRewardBundleView(const RewardBundle& bundle, int32_t listMode, const String& title) {
    const RewardViewMaker& maker = installedMaker();
    return maker.bundleView ? maker.bundleView(bundle, listMode, title) : nullptr;
}

bool showRewardBundlePopup(const RewardBundle* bundle, int displayMode, bool followUp, HomeMode* home) {
    const RewardViewMaker& maker = installedMaker();
    return maker.showBundlePopup && maker.showBundlePopup(bundle, displayMode, followUp, home);
}

std::unique_ptr<Popup> makeItemRewardPopup(const GameData* item, int32_t entryId, int32_t second, bool secondArea,
                                           HomeMode* home) {
    const RewardViewMaker& maker = installedMaker();
    return maker.itemRewardPopup ? maker.itemRewardPopup(item, entryId, second, secondArea, home) : nullptr;
}

std::unique_ptr<Popup> makeSlotRewardPopup(const RewardSlot& slot, int32_t entryId, int32_t second, HomeMode* home) {
    const RewardViewMaker& maker = installedMaker();
    return maker.slotRewardPopup ? maker.slotRewardPopup(slot, entryId, second, home) : nullptr;
}

std::unique_ptr<Popup> makeRewardGridPopup(int32_t index, bool fixedTitle) {
    const RewardViewMaker& maker = installedMaker();
    return maker.rewardGridPopup ? maker.rewardGridPopup(index, fixedTitle) : nullptr;
}

String rewardDisplayName(const RewardEntry* reward) {
    if (reward == nullptr) {
        return String();
    }
    // Dereferencing picks the overload that takes a reference, so this is not a call to itself.
    if (String name = rewardDisplayName(*reward); !name.isEmpty()) {
        return name;
    }
    // Once there is a row its name is the answer, even an empty one; "type N" is reached only
    // without a row.
    if (reward->row != nullptr) {
        return localizedRowName(reward->row);
    }
    return String::format("type %d", reward->type);
}

int setClipFrameForMode(MovieClip* clip, int32_t mode, int32_t n) {
    if (clip == nullptr) {
        return -1;
    }
    if (mode == 0 || mode == 1) {
        const int frame = clip->getFrameIndexByLabel(mode == 1 ? "mode_1" : "mode_0");
        if (frame < 0) {
            return -1;
        }
        clip->gotoAndStop(frame);
        return frame;
    }
    const int count = clip->getFrameCount();
    if (count <= 0) {
        return -1;
    }
    // 1000 - 4n in 64 bits (no overflow for any n), then a modulo that is never negative.
    const int64_t raw = 1000 - 4 * static_cast<int64_t>(n);
    // With n = 300 and 7 frames raw is -200; -200 % 7 is -4 in C++, and (-4 + 7) % 7 gives frame
    // 3.
    const int frame = static_cast<int>(((raw % count) + count) % count);
    clip->gotoAndStop(frame);
    return frame;
}

void layoutGrid(Sprite& sprite, int count) {
    if (count < 1) {
        reportError(String::format("grid layout with %d to a row", count));
        return;
    }
    const int total = sprite.getNumChildren();
    // The largest child sets the cell size, so all children are measured before the first one is
    // placed.
    float cellWidth = 0.0f, cellHeight = 0.0f;
    for (int i = 0; i < total; ++i) {
        const QuadRect bounds = sprite.getChildAt(i)->getBounds();
        cellWidth = std::max(cellWidth, bounds.right - bounds.left);
        cellHeight = std::max(cellHeight, bounds.bottom - bounds.top);
    }
    for (int i = 0; i < total; ++i) {
        const int row = i / count;
        // The last row may be short: 5 children at 3 to a row leave min(3, 5 - 3) = 2 in row 1.
        const int inRow = std::min(count, total - row * count);
        const int column = i % count;
        // Three in a row stand at -1, 0 and 1 cell widths, two at -0.5 and 0.5, so a short row
        // stays centred as well.
        const float x = (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * cellWidth;
        sprite.getChildAt(i)->setPosition(x, static_cast<float>(row) * cellHeight);
    }
}

String describeRows(const std::vector<const GameData*>& rows, int32_t number) {
    constexpr size_t kMaxNames = 32;
    String text;
    for (size_t i = 0; i < rows.size() && i < kMaxNames; ++i) {
        if (i > 0) {
            text = text + String(", ");
        }
        // A null row still takes a place in the list and counts toward the 32: a row named A, a
        // null and the number 7 give "A, (none) (7)".
        text = text + (rows[i] != nullptr ? rows[i]->getNameString() : String("(none)"));
    }
    if (rows.size() > kMaxNames) {
        text = text + String(", …");
    }
    return text + String::format(" (%d)", number);
}

} // namespace ql
