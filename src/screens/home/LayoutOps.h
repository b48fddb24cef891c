#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/String.h"
#include "render/BatchRenderer.h"
#include "ui/DisplayObject.h"

// Small geometry operations of the home's screens: the nine-slice mapping of a shape's points, the anchor
// point of a bubble over a widget, the size an object measures in its own space, and two list and bit
// helpers.

namespace ql {

class DisplayObject;
class MovieClip;
class TextField;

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
    const String& shownExport() const { return shown_; }
    MovieClip* iconClip() const { return icon_.get(); }

private:
    String file_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    String shown_;
    std::unique_ptr<MovieClip> icon_;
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
