#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <span>
#include <vector>

#include "core/String.h"
#include "render/BatchRenderer.h"
#include "ui/DisplayObject.h"

// Small geometry operations of the home's screens: the nine-slice mapping of a shape's points, the anchor
// point of a bubble over a widget, the size an object measures in its own space, and two list and bit
// helpers.

namespace ql {

class DisplayObject;
class GameData;
class MovieClip;
class TextField;

// Bounds measured by drawing an object through a measuring context.
struct BoundsVisitor {
    // The box of what `object` draws, through the transforms of `chain` (its ancestors, the outermost
    // first, down to its parent) and its own; with an empty chain its own transform is left out (its own
    // space). With forceVisible a hidden object is measured as if shown; its flags stay as they were. An
    // object that draws nothing gives the single point of its position in that space.
    static void measureInAncestor(DisplayObject& object, std::span<const DisplayObject* const> chain,
                                  QuadRect& bounds, bool forceVisible);
};

// A point's x through the nine-slice grid: left of inner's left edge it keeps k times its distance from
// outer's left edge (never past inner's centre), right of inner's right edge likewise from outer's right
// edge; in between it stays.
float nineSliceX(const QuadRect& inner, const QuadRect& outer, float x, float k);
float nineSliceY(const QuadRect& inner, const QuadRect& outer, float y, float k);
// The stage point at (left + 0.5 x width, top + 0.4 x height) of the object's stage bounds.
void bubbleAnchorPoint(DisplayObject& target, float& x, float& y);
// The width and height of the object's bounds in its own space, measured as if it were visible; an object
// that draws nothing measures 0 x 0 (the single point at its position).
void measureOwnSize(DisplayObject& object, float& width, float& height);
// The first text field of that name in the clips, searched in order (null clips skipped); null when none.
TextField* findNamedTextInClips(std::span<MovieClip* const> clips, const char* name);
// The stage point of the centre of that text field's box, moved down by half of (usable screen height -
// 576) when the screen is taller than that; (0, 0) and false when no clip has the field.
bool screenPointOfNamedText(std::span<MovieClip* const> clips, const char* name, float& x, float& y);
// The cached child when there is one, else the clip's child of that name (null without either).
DisplayObject* findCachedOrNamedChild(DisplayObject* cached, const MovieClip* clip, const char* name);
// value & 0x7F.
inline int32_t lowSevenBits(int32_t value) { return value & 0x7F; }
// The index of the first element equal to the value, -1 when none.
template <class List, class Value>
int indexOfValue(const List& list, const Value& value) {
    int index = 0;
    for (const auto& element : list) {
        if (element == value) {
            return index;
        }
        ++index;
    }
    return -1;
}

// A box that shows one export of a clip file, scaled to fit inside the box and centred in it.
class IconBox : public Sprite {
public:
    IconBox(const String& clipFile, float width, float height);
    ~IconBox() override;
    // Shows the export (nothing when it is the one shown): the old clip goes, and a non-empty name is
    // instantiated, scaled by min(box width / clip width, box height / clip height) and moved so that its
    // bounds' centre is the box's centre (the box's origin is its top-left corner).
    void setIcon(const String& exportName);
    // The export named by the row's IconExport column at element `item` (none without a row).
    static constexpr const char* kIconColumn = "IconExport";
    void setIcon(const GameData* row, int item);
    const String& shownExport() const { return shown_; }
    MovieClip* iconClip() const { return icon_.get(); }

private:
    String file_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    String shown_;
    std::unique_ptr<MovieClip> icon_;
};

// A row of icons centred along a text field: one per mode id of a source, then a final icon of kind 17,
// each made by the row's icon maker and placed beside the others at the width of a sample icon plus a gap.
class IconRow {
public:
    static constexpr int kFinalKind = 17;
    // Makes the icon of a mode id (or of kFinalKind), named after `name`.
    using IconMaker = std::function<std::unique_ptr<DisplayObject>(int modeId, const char* name)>;

    explicit IconRow(IconMaker maker) : maker_(std::move(maker)) {}
    ~IconRow();
    IconRow(const IconRow&) = delete;
    IconRow& operator=(const IconRow&) = delete;

    // The sample icon `rowName` of `clip` gives the width w and is hidden; the text field `textName` must
    // exist (either missing is logged and nothing is built). Every mode id >= 0 of `modeIds` (none without
    // them) makes an icon, and the final icon follows; icon i stands at x = text.x + the centre x of the
    // text's bounds - (w + gap) x 0.5 x (count - 1) + i x (w + gap), y = text.y + the centre y of its
    // bounds, in the text's parent. False when nothing was built.
    bool build(const std::vector<int32_t>* modeIds, MovieClip& clip, const char* textName, const char* rowName,
               float gap);
    // The array holds n entries (the kept ones copied); nothing when it holds that many already.
    void reserve(int n);
    // Appends an icon (owned); a full array doubles first, an empty one becomes 5 long.
    void add(std::unique_ptr<DisplayObject> icon);

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    DisplayObject* icon(int index) const { return icons_[static_cast<size_t>(index)].get(); }

private:
    IconMaker maker_;
    std::unique_ptr<std::unique_ptr<DisplayObject>[]> icons_;
    int count_ = 0;
    int capacity_ = 0;
};

// A box that takes the size of a content clip's bounds corrected to a fixed aspect ratio (ratioX : ratioY,
// each at least 1), centred at the bounds' centre.
class AspectBox {
public:
    AspectBox(MovieClip* content, int ratioX, int ratioY, bool keepsContentSize = false);
    // The bounds of the content's child of that name (the content's own without a name; `fallback` when
    // there is neither): a content wider than the ratio keeps its height, a narrower one its width.
    void fit(const char* name, const QuadRect& fallback);
    const QuadRect& box() const { return box_; }

private:
    MovieClip* content_ = nullptr; // not owned
    int ratioX_ = 1;
    int ratioY_ = 1;
    bool keepsContentSize_ = false;
    QuadRect box_{0, 0, 0, 0};
};

} // namespace ql
