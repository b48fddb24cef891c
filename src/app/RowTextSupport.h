#pragma once

#include <cstdint>

#include "core/String.h"

// The text operations of the home's screens that read the player: whether an entry's text has a
// translation, an amount coloured by whether the player can pay it, and the player's own text field
// (filled from the player's text source). Missing fields make each operation do nothing. Main thread only.

namespace ql {

class GameData;
class HomeEntry;
class HomeMode;
class MovieClip;
class NamedRowRefs;
class PlatformTextTable;
class PlayerState;
class StyledTextField;
class TextField;

namespace row_text_support {
inline constexpr uint32_t kUnaffordableColour = 0xFFFF0000; // an amount the player does not hold
} // namespace row_text_support

// False for null (or an entry without a text key); else whether the key's text in the player's language is
// not empty and differs from the key (a key without a text comes back unchanged).
bool hasTranslation(const HomeEntry* entry);
// The field shows the amount (grouped), in `argb` when the player holds at least that amount of the row,
// else in red; with an icon name the icon of that name beside the field follows the text. `player` null:
// the running home's player (none: red).
void setAffordableCountText(TextField* field, int32_t amount, uint32_t argb, const GameData* row,
                            const char* iconName, const PlayerState* player = nullptr);
// The field shows the platform's text named by the row's name (the short form when the field's authored
// font asks for the font variant, else the long form) and answers true; without such an entry, or without a
// row, the field is emptied and the answer is false. `table` null: the process-wide platform table.
bool setTextFromPlatformTable(TextField* field, const GameData* row, const PlatformTextTable* table = nullptr);
// The field shows the source's name, or `fallback` without a source or with an empty name.
void fillFromTextSource(TextField& field, const NamedRowRefs* source, const String& fallback);
// TextField::toStyledField, then the styled field shows `text` when it is not empty, else the source's
// name (no change without a source). A field that cannot be styled is logged and gives null.
StyledTextField* toStyledFieldFromSource(TextField* field, const NamedRowRefs* source, const String& text);
// The clip's text field of that name (found below the clip) made a styled field in its place (created
// once), showing the source's name (the empty text without a source), its style row id (row B) and its
// number (value). A missing field is logged with its name and gives null.
StyledTextField* setChildTextFromTextSource(MovieClip& clip, const char* name, const NamedRowRefs* source);

// The player's text field of a clip, by name: each refresh fills it from the player's text source. The
// field's font size and y are taken on the first refresh and put back on every later one, so that a text
// fitted once does not shrink the next.
class PlayerInfoField {
public:
    PlayerInfoField(MovieClip* clip, const String& fieldName) : clip_(clip), fieldName_(fieldName) {}
    // Nothing without the field. `home` null: the running home (none: the default name shows).
    void refresh(const HomeMode* home = nullptr);
    int rememberedFontSize() const { return fontSize_; }
    float rememberedY() const { return y_; }

private:
    MovieClip* clip_ = nullptr; // borrowed
    String fieldName_;
    int fontSize_ = -1;
    float y_ = 0.0f;
};

} // namespace ql
