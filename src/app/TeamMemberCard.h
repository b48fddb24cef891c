#pragma once

#include <array>
#include <cstdint>

#include "core/String.h"
#include "ui/ClipWidget.h"

// One member of the team room in the draft popup: the member's name and character, and the select,
// deselect and swap buttons, kept in step with the process's team room. What the buttons show and do is the
// room model's decision (home/TeamDraftModel.h). Main thread only.

namespace ql {

class Button;
class GameData;
struct TeamRoomMember;

class TeamMemberCard final : public ScalableWidget {
public:
    static constexpr float kWidth = 240.0f;
    static constexpr float kHeight = 40.0f;
    // What the last swap press asked for: a popup answering the member's request, or one asking him.
    enum class SwapPopup : int { kNone = 0, kAnswer = 1, kRequest = 2 };

    TeamMemberCard();
    ~TeamMemberCard() override;

    // Shows a member (null: an empty seat) and whether its card offers the swap button.
    void show(const TeamRoomMember* member, bool offersSwap);
    void onButtonPressed(Button& button) override;
    // The select / deselect buttons for the selected teammate (0: none).
    void refreshSelectButtons(int64_t selectedId);
    // The swap button's frame: 2 a request to this member, 1 one from it, 0 none.
    void refreshSwapButton();

    int64_t memberId() const { return memberId_; }
    const GameData* character() const { return character_; }
    int swapState() const { return swapState_; }
    SwapPopup requestedPopup() const { return requestedPopup_; }
    Button* selectButton() const { return select_; }
    Button* deselectButton() const { return deselect_; }
    Button* swapButton() const { return swap_; }
    // The two item buttons (the member's items of params 4 and 5) and the two gear buttons (its two
    // selections).
    Button* itemButton(int i) const { return i >= 0 && i < 2 ? items_[static_cast<size_t>(i)] : nullptr; }
    Button* gearButton(int i) const { return i >= 0 && i < 2 ? gears_[static_cast<size_t>(i)] : nullptr; }
    // The flag that chooses the loadout popup's variant (21 set, 20 clear).
    void setLoadoutFlag(bool flag) { loadoutFlag_ = flag; }
    // What the last item or gear press on the player's own card asked of the loadout popup (kind 105): its
    // variant (0 when none was asked), the character and the two item rows and two gear selections.
    struct LoadoutRequest {
        int variant = 0;
        const GameData* character = nullptr;
        const GameData* items[2] = {nullptr, nullptr};
        const GameData* gears[2] = {nullptr, nullptr};
    };
    const LoadoutRequest& loadoutRequest() const { return loadoutRequest_; }
    // The trade preview's two texts (the local member's character, this member's) while a swap is pending.
    String tradePreviewText(int slot) const;
    bool tradePreviewShown() const;
    // The id of the information bubble an item button shows for the member's seat.
    static constexpr int kItemBubbleBase = 1200;
    const String& nameText() const { return nameText_; }

    // The seat shown is the player's own (its swap button stays hidden).
    bool isOwnSeat() const { return ownSeat_; }

private:
    bool ownSeat_ = false;
    // The swap question of the last press (a popup above the draft).
    void showSwapPopup();

    int64_t memberId_ = 0;
    const GameData* character_ = nullptr;
    int swapState_ = 0;
    SwapPopup requestedPopup_ = SwapPopup::kNone;
    Button* select_ = nullptr;
    Button* deselect_ = nullptr;
    Button* swap_ = nullptr;
    std::array<Button*, 2> items_{};
    std::array<Button*, 2> gears_{};
    std::array<const GameData*, 2> itemRows_{};
    std::array<const GameData*, 2> gearRows_{};
    int32_t seat_ = 0;
    bool loadoutFlag_ = false;
    LoadoutRequest loadoutRequest_;
    String nameText_;
};

} // namespace ql
