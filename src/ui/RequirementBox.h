#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// The requirement box: text blocks stacked downwards into a container, telling the player what level a
// thing needs. Below the required level it shows what is left and an action with a button; at or above
// it, a short confirmation (chosen by the box's mode) and the required level.

namespace ql {

class GameButton;
class IButtonListener;

namespace requirement_box {
inline constexpr const char kClipFile[] = "builtin/requirement_box.qc";
inline constexpr const char kTextExport[] = "requirement_text";
inline constexpr const char kActionExport[] = "requirement_action";
inline constexpr const char kTextField[] = "text";
inline constexpr const char kButton[] = "action_btn";
inline constexpr const char kLeftKey[] = "TID_REQUIREMENT_LEFT";
inline constexpr const char kMissingKey[] = "TID_REQUIREMENT_MISSING";
inline constexpr const char kActionKey[] = "TID_REQUIREMENT_ACTION";
inline constexpr const char kButtonKey[] = "TID_REQUIREMENT_BUTTON";
inline constexpr const char kMetKey[] = "TID_REQUIREMENT_MET";
inline constexpr const char kMetNoteKey[] = "TID_REQUIREMENT_MET_NOTE";
inline constexpr const char kLevelKey[] = "TID_REQUIREMENT_LEVEL";
} // namespace requirement_box

struct RequirementBoxSettings {
    int playerLevel = 1;
    int requiredLevel = 1;
    int mode = 0; // at or above the level: 0 confirmation and level, 2 confirmation, note and level, else note and level
    IButtonListener* owner = nullptr; // hears the action button
};

// What a requirement box holds: its blocks in order (owned; children of the container) and the action
// button of the last block, when the player is below the level.
struct RequirementBox {
    std::vector<std::unique_ptr<ScalableWidget>> blocks;
    GameButton* button = nullptr;
    float height = 0.0f;
};

// The localised text of `key` with <DIFF> and <LEVEL> replaced.
String requirementText(const char* key, int difference, int level);

// Stacks the blocks into `container` from y = 0 downwards.
RequirementBox buildRequirementBox(Sprite& container, const RequirementBoxSettings& settings);

} // namespace ql
