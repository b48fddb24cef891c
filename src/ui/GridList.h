#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// List widgets of the screens: items laid out two to a row, buttons made from rectangles, the row widget
// of stacked lists, and a holder that shows or hides an object together with a part of its clip.

namespace ql {

// Items in a grid of two columns inside the widget's clip: item n sits (rounded to whole units) at
// x = w/2 + w * column, y = h/2 + h * row, with w and h the item's own width and height.
class GridList : public ClipWidget {
public:
    static constexpr int kColumns = 2;

    GridList();
    // Owned by the list from now on; false (the item dropped) without a clip.
    bool addItem(std::unique_ptr<DisplayObject> item);
    int itemCount() const { return static_cast<int>(items_.size()); }
    DisplayObject* itemAt(int index) const { return items_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<DisplayObject>> items_;
    int column_ = 0;
    int row_ = 0;
};

// Buttons over rectangles of the widget's clip: each is a game button whose hit rectangle is the
// rectangle, listened to by the widget and shown in its clip.
class ButtonList : public ClipWidget {
public:
    ButtonList();
    ~ButtonList() override;
    GameButton* addButton(const QuadRect& rect);
    int buttonCount() const { return static_cast<int>(owned_.size()); }

private:
    std::vector<std::unique_ptr<GameButton>> owned_;
};

// The row widget of a stacked list (ScrollList): a clip widget that knows its place in the list.
class StackListRow : public ClipWidget {
public:
    StackListRow() = default;
    StackListRow(const String& clipFile, const String& exportName) : ClipWidget(clipFile, exportName) {}
    int getIndex() const { return index_; }
    void setIndex(int index) { index_ = index; }
    bool isMarked() const { return marked_ != 0; }
    void setMarked(bool marked) { marked_ = marked ? 1 : 0; }

private:
    int index_ = -1;
    uint8_t marked_ = 0;
};

// Shows or hides an object together with the part of its clip named kPartName (when the object is a clip
// or a clip widget).
class ToggleHolder {
public:
    static constexpr const char kPartName[] = "toggle_part";

    explicit ToggleHolder(DisplayObject* object = nullptr) : object_(object) {}
    void setObject(DisplayObject* object) { object_ = object; }
    DisplayObject* getObject() const { return object_; }
    void setVisible(bool visible);

private:
    DisplayObject* object_ = nullptr; // not owned
};

} // namespace ql
