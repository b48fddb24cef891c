#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The display list: a tree of display objects that a render context draws every frame.
//
// This holds what the rest of the client needs so far: the kinds (told apart by virtual type tests, never
// by run-time type information), the parent link and the ordered child list of a Sprite. A Sprite never
// owns its children; their creator does (a MovieClip owns its timeline instances). Destroying a display
// object first removes it from its parent.

namespace ql {

class Sprite;

class DisplayObject {
public:
    DisplayObject() = default;
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual bool isSprite() const { return false; }
    virtual bool isMovieClip() const { return false; }
    virtual bool isTextField() const { return false; }
    virtual bool isShape() const { return false; }
    virtual bool isMaskMarker() const { return false; }

    Sprite* getParent() const { return parent_; }
    // Takes the object out of its parent's child list (nothing without a parent).
    void removeFromParent();

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

private:
    friend class Sprite;
    Sprite* parent_ = nullptr;
    bool visible_ = true;
};

// A display object with an ordered list of children (not owned).
class Sprite : public DisplayObject {
public:
    Sprite() = default;
    ~Sprite() override;

    bool isSprite() const override { return true; }

    // Appends the child (taking it from its former parent first); null is ignored.
    void addChild(DisplayObject* child);
    // Removes the child when it is one of this sprite's; false otherwise.
    bool removeChild(DisplayObject* child);
    int getNumChildren() const { return static_cast<int>(children_.size()); }
    // The child at the index, or null outside the list.
    DisplayObject* getChildAt(int index) const;

private:
    std::vector<DisplayObject*> children_;
};

// A display object drawn from the items of a shape definition of a clip file.
class Shape : public DisplayObject {
public:
    bool isShape() const override { return true; }
};

// A display object that switches the renderer's mask mode by its code.
class MaskMarker : public DisplayObject {
public:
    explicit MaskMarker(uint8_t code) : code_(code) {}
    bool isMaskMarker() const override { return true; }
    uint8_t getCode() const { return code_; }

private:
    uint8_t code_;
};

// A display object that shows one text.
class TextField : public DisplayObject {
public:
    bool isTextField() const override { return true; }

    const String& getText() const { return text_; }
    // Sets the text unless it equals the current one.
    void setText(const String& text);

private:
    String text_;
};

} // namespace ql
