#pragma once

// The hint pointer over the character popup (kind 27) while it is the top popup: its main target while
// its hint flag is set and the target shows; otherwise, in this order, the second target for hint step 2
// about the popup's character, the third target (text B) for hint step 12 with a character the home
// marks for it, unless the no-card-hint flag is set the first item card's field (text C) while the player
// has no item of kind 4 for a character that reached its unlock level and the second card's (text D) for
// kind 5 likewise, and the main target for hint step 4 about the popup's character while it shows. With
// none of them the pointer goes. Main thread only.

namespace ql {

class CharacterPopup;
class GameData;
class HintPointer;

// What the home marks for a character: its level reached the first unlock level (step 12), the unlock
// level of item kind 4, of item kind 5; and whether the player holds an item of kind 4, of kind 5.
struct CharacterHintMarks {
    bool firstUnlock = false;
    bool kind4Unlocked = false;
    bool kind5Unlocked = false;
    bool holdsKind4 = false;
    bool holdsKind5 = false;
};
// The marks from the running home's logic and player (all false without them).
CharacterHintMarks characterHintMarks(const GameData* character);

inline constexpr const char kCharacterHintText[] = "character_popup.hint";
inline constexpr const char kCharacterHintTextB[] = "character_popup.hint_b";
inline constexpr const char kCharacterHintTextC[] = "character_popup.hint_c";
inline constexpr const char kCharacterHintTextD[] = "character_popup.hint_d";

void showCharacterPopupHint(CharacterPopup& popup, HintPointer& pointer, const CharacterHintMarks& marks);

} // namespace ql
