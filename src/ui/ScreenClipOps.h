#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"

// Operations the screens run on the clips they are built from: widgets and buttons made around clip
// instances, row clips put in the places of placeholders, badge and toggle clips, the clip controllers
// and text bindings that keep parts of a clip in step with a value, a registry of clips by name and the
// overlay shown above every popup.

namespace ql {

class ClipFile;
class ClipDefinition;
class DataTable;
class GameData;
class GameButton;
class OffscreenImage;
class PopupManager;
class TextField;

namespace screen_parts {
inline constexpr const char kClipFile[] = "builtin/screen_parts.qc";
// A clip of two frames ("on", "off") with the two label fields of setToggleClip.
inline constexpr const char kToggleExport[] = "toggle_clip";
inline constexpr const char kToggleOnField[] = "on_text";
inline constexpr const char kToggleOffField[] = "off_text";
inline constexpr const char kToggleOnKey[] = "toggle.on";
inline constexpr const char kToggleOffKey[] = "toggle.off";
// The two badge exports of attachBadgeClip, the slot they go into and their scale.
inline constexpr const char kBadgeExports[2][16] = {"badge_plain", "badge_gold"};
inline constexpr const char kBadgeSlot[] = "badge_slot";
inline constexpr float kBadgeScale = 0.75f;
// A holder of three clip slots and the two parts buildTripleClip switches.
inline constexpr const char kTripleExport[] = "triple_holder";
inline constexpr const char kTripleSlots[3][16] = {"slot_1", "slot_2", "slot_3"};
inline constexpr const char kSinglePart[] = "single_part";
inline constexpr const char kTriplePart[] = "triple_part";
// The placeholder placeDataClip replaces, and the part setPartVisible shows with a record's own part.
inline constexpr const char kDataPlaceholder[] = "data_slot";
inline constexpr const char kPartMarker[] = "part_marker";
// A holder with each of the names above (a data placeholder of 60 x 40, a badge slot and a part marker).
inline constexpr const char kHolderExport[] = "part_holder";
// A small square clip of three frames ("first", "second", "third") and a row clip.
inline constexpr const char kMarkExport[] = "mark";
} // namespace screen_parts

// Registers the built-in clip file of the screen parts above (again: the same file).
void registerScreenClipParts();

// ---- widgets and buttons around clip instances ----

// The named instance of `clip` wrapped in a new widget (the instance becomes the widget's clip). With
// `replace` the widget takes the instance's place (its matrix, colour and display index) and the instance
// goes to the widget's origin; otherwise the widget stands at the instance's display index with no
// transform of its own and the instance keeps its transform inside it. The clip owns the widget as it
// owned the instance. Null (reported) when there is no such clip instance.
ScalableWidget* wrapNamedInstance(MovieClip& clip, const String& name, bool replace);

// A game button shown as `object` (its frame clip loaded), in its normal state, reporting to `listener`.
// Null for a null object.
std::unique_ptr<GameButton> createGameButtonOn(std::unique_ptr<DisplayObject> object, IButtonListener* listener);

// ---- data rows and their clips ----

// The placeholder kDataPlaceholder of the clip is hidden; for a row id of 1 or more whose row names a clip,
// a slot with the row's clip (stretched to the placeholder's box, fit 3, alignment 1) takes its place.
// The slot, or null when none was placed.
class ClipSlot;
ClipSlot* placeDataClip(int32_t rowId, MovieClip& clip);
// The row's clip (file and export of the row) three times into the slots kTripleSlots of the holder that
// has them; each copy stops at `frame` (clamped to its frames). With `flag` and all three slots filled
// the triple part shows, else the single part. The number of copies placed.
int buildTripleClip(const GameData& row, MovieClip& holder, int frame, bool flag);
// One of the two badge exports (the second with `gold`) in the holder's badge slot at scale 0.75. The
// badge, or null when it could not be made or placed.
MovieClip* attachBadgeClip(MovieClip& holder, bool gold);
// The toggle clip stops on frame 0 when on, 1 when off; the on or off label field gets the localized
// text of its key. False without such a field.
bool setToggleClip(MovieClip& clip, bool on);

// A record that pairs one of its own display parts with the holder clip's part marker.
struct ClipPartRecord {
    DisplayObject* part = nullptr;
    MovieClip* holder = nullptr;
};
// The record's part and the holder's kPartMarker take the visible flag (each when present).
void setPartVisible(ClipPartRecord& record, bool visible);

// The owned child leaves its parent's display list and is deleted; the member is cleared.
void removeOwnedChild(std::unique_ptr<DisplayObject>& child);

// The rows of `table` that refer to `row` through the reference column (a cell holding the row's name)
// and whose flag column is not set, appended to `out` in table order. The number appended.
int collectReferencingRows(const GameData& row, const DataTable& table, const String& referenceColumn,
                           const String& flagColumn, std::vector<GameData*>& out);

// ---- controllers and bindings ----

// Keeps a clip on the frame that a value source answers (read at every update); an empty controller keeps
// the clip on its fixed value.
class ClipController {
public:
    using Source = std::function<int()>;
    ClipController(Source source, MovieClip* clip, int value);
    // The clip stops at the frame of the source (or the fixed value), clamped to its frames, when that
    // changed; the frame shown.
    int update();
    bool isEmpty() const { return !source_; }
    MovieClip* clip() const { return clip_; }

private:
    Source source_;
    MovieClip* clip_;
    int value_;
    int shown_ = -1;
};
// With a source the clip shows and a controller for the source is made; without one and without
// `emptyAllowed` the clip is hidden and nothing is made; otherwise an empty controller on `value`.
std::unique_ptr<ClipController> createClipController(ClipController::Source source, MovieClip* clip,
                                                     bool emptyAllowed, int value);

// Shows a value of a source in a text field: kind 0 the plain number, 1 with thousands separators, 2 as
// "value / limit" with the limit `b`. The value is clamped to [a, b] when a <= b. Written when it changed.
class TextBinding {
public:
    using Source = std::function<long long()>;
    TextBinding(TextField* field, int kind, Source source, long long a, long long b);
    // True when the field was written.
    bool update();
    TextField* field() const { return field_; }

private:
    TextField* field_;
    int kind_;
    Source source_;
    long long a_;
    long long b_;
    bool written_ = false;
    long long last_ = 0;
};
// The named text field (findTextFieldOrReport with `report`) bound to the source; null without the field.
std::unique_ptr<TextBinding> createTextBinding(const MovieClip* clip, const String& name, int kind,
                                               TextBinding::Source source, long long a, long long b, bool report);

// Clip definitions by the names of clips seen: a screen registers a clip it was given, and later makes
// copies of it by name.
class ClipRegistry {
public:
    bool add(const String& name, const ClipFile& file, const ClipDefinition& definition);
    // A new copy of the registered clip (null when the name is unknown or the definition is not a clip).
    std::unique_ptr<MovieClip> create(const String& name) const;
    bool contains(const String& name) const { return entries_.count(name.c_str()) != 0; }
    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        const ClipFile* file;
        const ClipDefinition* definition;
    };
    std::map<std::string, Entry> entries_;
};
// The clip's definition under its export name (an unnamed clip is refused and reported). A name already
// taken keeps its first definition. True when registered.
bool registerClipByName(ClipRegistry& registry, const MovieClip& clip);

// An image of the clip drawn off screen, sized to the clip's box (at least 1 x 1); shown, no frames yet.
std::unique_ptr<OffscreenImage> createOffscreenImage(std::unique_ptr<MovieClip> content);

// ---- the overlay ----

// A widget shown above every popup for a target (an object the home screen points at).
class OverlayWidget : public ScalableWidget {
public:
    OverlayWidget(int kind, bool force, DisplayObject* target);
    int kind() const { return kind_; }
    bool forced() const { return force_; }
    DisplayObject* target() const { return target_; }

private:
    int kind_;
    bool force_;
    DisplayObject* target_;
};

// What showOverlay asks of the game: the configuration word (bit 4 skips the list popup), whether the home
// context is there and accepts the target, and how the list popup of kind 4 opens.
struct OverlayHooks {
    std::function<uint32_t()> configuration;
    std::function<bool(DisplayObject* target)> homeAccepts; // empty: no home context
    std::function<void()> openListPopup;
};
void setOverlayHooks(OverlayHooks hooks);
// Unless configuration bit 4 is set, a forced request first opens the list popup. A null target, a
// missing home context or one that declines is noted in the debug log and shows nothing. Otherwise a new
// overlay goes into the popup manager's top layer at x = half the usable screen width, y = 0, and the
// manager watches the target for it (PopupManager::objectGone drops it). The overlay (owned by the
// manager's top layer through the manager), or null.
OverlayWidget* showOverlay(int kind, bool force, DisplayObject* target);
// The object leaves the popup manager's top layer (the overlay layer the renderer draws last); an overlay
// made by showOverlay is deleted. False when it was not there.
bool removeFromRendererOverlay(PopupManager& manager, DisplayObject* object);

} // namespace ql
