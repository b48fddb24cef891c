#pragma once

#include <functional>
#include <vector>

#include "core/String.h"

// Shared operations of the screens that fill text fields from data rows and fit clips into the
// placeholders of their clip files: texts by index, bottom alignment, widget texts, the model-text flag,
// row clips in placeholders with a fallback clip, frames chosen by an entry's kind, hit areas from a named
// field and a popup's clip swapped for another. Missing named children make each operation do nothing
// (or answer null). Main thread only.

namespace ql {

class ClipSlot;
class ClipWidget;
class DisplayObject;
class GameData;
class MovieClip;
class ScalableWidget;
class StyledTextField;
class TextField;

namespace text_clip_support {
// The names of the first seven indices; any other index names itself through the pattern.
inline constexpr const char* kIndexKeys[7] = {"TID_INDEX_FIRST",  "TID_INDEX_SECOND", "TID_INDEX_THIRD",
                                              "TID_INDEX_FOURTH", "TID_INDEX_FIFTH",  "TID_INDEX_SIXTH",
                                              "TID_INDEX_SEVENTH"};
inline constexpr const char kIndexKeyPattern[] = "TID_INDEX_%d";
// The clip a placeholder shows when there is no row: an export of the popup parts, and its alternative.
inline constexpr const char kFallbackExport[] = "row_fallback";
inline constexpr const char kAltFallbackExport[] = "row_fallback_alt";
// The fit and alignment a row clip takes in its placeholder (fit inside, centred).
inline constexpr int kRowClipFit = 3;
inline constexpr int kRowClipAlign = 1;
// The frames an entry's clip stops at: the plain one, and the marked one for entries of kinds 8, 10, 11.
inline constexpr const char kPlainLabel[] = "plain";
inline constexpr const char kMarkedLabel[] = "marked";
// The text field whose box becomes its clip's hit area.
inline constexpr const char kHitAreaField[] = "hit_area";
// The instance name that marks a clip as a widget of its screen.
inline constexpr const char kWidgetMarker[] = "widget_marker";
} // namespace text_clip_support

// The player-language name of an index: the table's key for 0 to 6, else the key of the pattern.
String indexDisplayName(int index);
// Moves a field down so that its text ends at the bottom of its box (nothing for null, an empty text,
// a text of no height or one at least as tall as the box).
void alignTextToBottom(TextField* field);
// The named text field of the widget's clip (at any depth) shows the key's text.
void setWidgetText(ClipWidget* widget, const char* fieldName, const String& key);
// Every text field below the object (clips walked at any depth) gets the model-text flag.
void markModelTextFieldsRecursive(DisplayObject* object);
// The placeholder of `parent` is hidden; then a slot with the row's clip (or, without a row and with
// `fallback`, the fallback clip, its alternative with `alternative`) takes the placeholder's place, fitted
// into it. Null without a row and without fallback, when the placeholder is missing or the clip is not
// made.
ClipSlot* loadRowClipSlot(const GameData* row, MovieClip& parent, const String& placeholderName, bool fallback,
                          bool alternative);
// Hides the clip and stops it at the plain frame, or at the marked frame for entries of kinds 8, 10 and 11
// (frame 0 when the clip lacks the label). Nothing for null.
void showClipForRowKind(int entryKind, MovieClip* clip);
// The clip's hit area becomes the box of its hit-area field (nothing without one).
void setHitRectFromNamedField(MovieClip* clip);
// The popup's clip becomes the export (its buttons of the old clip deleted first; nothing when the export
// cannot be made). False when nothing changed.
bool loadPopupClip(ScalableWidget& popup, const String& file, const String& exportName);

// The field as an entry field: a plain field of a clip is replaced in its place by a styled one
// (TextField::toStyledField), which keeps `object` (shown with the text, StyledTextField::inlineObject;
// null for none), is no longer plain (StyledTextField::plainText cleared), takes the text and fits it into the box when it differs from the text before or from the text last fitted. Null (an
// error reported) for a field that is not an instance of a clip, and for a null field.
TextField* makeInputField(TextField* field, const String& text, const GameData* object);
// The named field of the clip as a rich field (makeInputField) showing the text with the icon row (a
// table-46 row; null for none) inline. A missing field is logged with its name and gives null.
StyledTextField* setRichTextWithIcon(MovieClip* clip, const char* fieldName, const String& text, const GameData* iconRow);
// The named field of the clip: with a row, shows the row's text key in the player's language (through
// makeInputField, the row as its object); without a row, the empty text. Nothing when the field is missing.
void setRowTextField(const GameData* row, MovieClip* clip, const String& fieldName);

// What a walk over a clip's children asks its root: which text fields take a text and which text, and
// which other objects refresh themselves (and how). An empty test accepts nothing.
struct ChildTextWalk {
    std::function<bool(const TextField&)> acceptsField;
    std::function<String(const TextField&)> textFor;
    std::function<bool(const DisplayObject&)> isRefreshed;
    std::function<void(DisplayObject&)> refresh;
};
// A field the root accepts gets the root's text for it; an object of the refreshed kind is refreshed;
// any other container passes the walk on to each child. Nothing for null.
void visitChildForText(DisplayObject* child, const ChildTextWalk& root);
// visitChildForText for each child of the clip. Nothing for null.
void visitClipChildren(MovieClip* clip, const ChildTextWalk& root);
// When the view's child is there, hides it and clears the pointer (the child stays with its parent).
void hideChildAndReset(DisplayObject*& child);

// A clip marked as a widget of its screen, found by collectMarkedWidgets (borrowed).
struct MarkedWidget {
    MovieClip* clip = nullptr;
};
// The clip, when its instance name is the marker, is appended to the list; then each child clip the test
// accepts (an empty test: each child clip) is searched the same way, depth first in child order.
void collectMarkedWidgets(MovieClip* clip, std::vector<MarkedWidget>& list,
                          const String& marker = String(text_clip_support::kWidgetMarker),
                          const std::function<bool(const MovieClip&)>& childTest = {});

} // namespace ql
