#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"

// Screen parts that are not panels: the code entry widget over its base, a layer drawing its children
// with one blend mode, the markers along a battle path, a row with an on/off button bound to an index,
// and the grid arithmetic of the category grid. Their parts come from one built-in clip file
// (registerWidgetScreenParts).

namespace ql {

class ClipSlot;
class GameButton;
class GameData;
class LimitedInputField;
class MovieClip;
class PartsAnimator;
class Table52Data;

namespace widget_screens {
inline constexpr const char kClipFile[] = "builtin/widget_screens.qc";
inline constexpr const char kCodeEntryExport[] = "code_entry_widget";
inline constexpr const char kCodeField[] = "code_field";
inline constexpr const char kEditName[] = "edit_btn";
inline constexpr const char kSubmitName[] = "submit_btn";
inline constexpr const char kMarkerExport[] = "path_marker";
inline constexpr const char kEndMarkerExport[] = "path_end_marker";
inline constexpr const char kToggleRowExport[] = "toggle_row";
inline constexpr const char kToggleName[] = "toggle_btn";
} // namespace widget_screens

// Registers the built-in clip file of these parts (again: the same file).
void registerWidgetScreenParts();

// The base of the code widgets: a widget that answers its kind, builds the notice of its code (the
// widget's name and the code it holds), has a hook run when its code is shown, and answers whether it
// takes pasted codes (no).
class CodeWidgetBase : public ScalableWidget {
public:
    struct CodeNotice {
        String name;
        String code;
    };
    // The export of a built-in or loaded clip file.
    CodeWidgetBase(const String& clipFile, const String& exportName);
    virtual int codeKind() const = 0;
    virtual CodeNotice makeNotice() const { return {getExportName(), code_}; }
    virtual void onCodeShown() {}
    virtual bool takesPastedCode() const { return false; }

protected:
    String code_;
};

// The code entry: an entry of `requiredLength` characters with an edit button that brings the keyboard
// up and a submit button that is enabled and interactive exactly while the widget is ready (not busy, and
// the entry holds exactly `requiredLength` characters). Submitting (the submit button, or the keyboard's
// return key in the entry) disables both buttons, takes the keyboard down, makes the widget busy,
// remembers that it sent and sends the entered code (the installed code-redemption request when no
// sender is given). A code that could not be sent leaves the widget taking codes again.
class CodeEntryWidget : public CodeWidgetBase {
public:
    static constexpr int kKind = 7;
    using Sender = std::function<bool(const String& code)>;

    explicit CodeEntryWidget(int requiredLength, Sender send = nullptr);
    ~CodeEntryWidget() override;

    int codeKind() const override { return kKind; }
    bool isReady() const;
    bool isBusy() const { return busy_; }
    // The reply came (busy false): the widget takes codes again.
    void setBusy(bool busy);
    // Sends the entered code once: nothing while a sent code waits for its reply, nor while the widget is
    // busy or the entry holds another number of characters than required.
    void submit();
    bool hasSent() const { return codeSent_; }
    void update(float dt) override;
    void onButtonPressed(Button& button) override;

    LimitedInputField* entry() const { return entry_.get(); }
    GameButton* editButton() const { return edit_; }
    GameButton* submitButton() const { return submit_; }
    int sentCount() const { return sent_; }

private:
    std::unique_ptr<LimitedInputField> entry_;
    GameButton* edit_ = nullptr;
    GameButton* submit_ = nullptr;
    Sender send_;
    int required_ = 0;
    int sent_ = 0;
    bool busy_ = false;
    bool codeSent_ = false;
};

// A sprite that draws its children with its blend mode (the draw state's blend bits: 0 premultiplied,
// 1 additive, 2 multiply, 3 screen, 4 opaque, 5 straight alpha): the draw pass's mode is set to it
// first, and put back to 4 after a layer of mode 3 or 5 (other modes stay set for what follows).
class BlendLayer : public Sprite {
public:
    explicit BlendLayer(uint32_t mode) : mode_(mode & 7u) {}
    uint32_t mode() const { return mode_; }
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

private:
    uint32_t mode_;
};

// A sprite owning a list of display objects and one further object: each is shown as its child while it
// holds it, and all are deleted with it (or when cleared).
template <typename T>
class OwnedListSprite : public Sprite {
public:
    OwnedListSprite() = default;
    ~OwnedListSprite() override { clearOwned(); }
    const std::vector<std::unique_ptr<T>>& ownedList() const { return owned_; }
    T* ownedExtra() const { return extra_.get(); }

protected:
    void addOwned(std::unique_ptr<T> object) {
        if (object != nullptr) {
            addChild(object.get());
            owned_.push_back(std::move(object));
        }
    }
    void setOwnedExtra(std::unique_ptr<T> object) {
        if (extra_ != nullptr) {
            removeChild(extra_.get());
        }
        extra_ = std::move(object);
        if (extra_ != nullptr) {
            addChild(extra_.get());
        }
    }
    void clearOwned() {
        for (auto& object : owned_) {
            removeChild(object.get());
        }
        owned_.clear();
        setOwnedExtra(nullptr);
    }

private:
    std::vector<std::unique_ptr<T>> owned_;
    std::unique_ptr<T> extra_;
};

// A sprite showing the clip a data row names (its clip slot) under a name; a copy shows the same row under
// the same name in a slot of its own.
//
// The clip of a table-52 row (create) is a parts group of one part, the clip, shown at once in its shown
// state; its owner plays the group's other states (parts()->play) and steps it every frame (update).
class RowClipSprite : public Sprite {
public:
    RowClipSprite(const String& name, const GameData* row);
    RowClipSprite(const RowClipSprite& other);
    RowClipSprite& operator=(const RowClipSprite&) = delete;
    ~RowClipSprite() override;
    // The clip of the row's clip file and export (Clip, ClipExport), named after the row; the sprite is
    // there, empty, when the row names no clip that can be made. Null for a null row.
    static std::unique_ptr<RowClipSprite> create(const Table52Data* row);
    const String& rowName() const { return name_; }
    const GameData* row() const;
    ClipSlot* slot() const { return slot_.get(); }
    // The clip shown (null without one).
    MovieClip* clip() const;
    // The parts group of a table-52 row's clip (null for other rows).
    PartsAnimator* parts() const { return parts_.get(); }
    void update(float dt);

private:
    explicit RowClipSprite(const Table52Data* row);
    void makeParts();

    String name_;
    std::unique_ptr<ClipSlot> slot_;
    const Table52Data* partsRow_ = nullptr;
    std::unique_ptr<PartsAnimator> parts_;
};

// A sprite that owns one object and one clip (both shown as its children) and listens to buttons; its
// kind answers one process-wide name, and rebuild makes its contents again.
class NamedListSprite : public Sprite, public IButtonListener {
public:
    NamedListSprite() = default;
    ~NamedListSprite() override;
    virtual const String& listName() const = 0;
    virtual void rebuild() {}
    void onButtonPressed(Button&) override {}
    const String& listenerText() const override { return listName(); }
    // Takes the object / the clip (the one held before is deleted; null: none).
    void setOwnedObject(std::unique_ptr<DisplayObject> object);
    void setOwnedClip(std::unique_ptr<MovieClip> clip);
    DisplayObject* ownedObject() const { return object_.get(); }
    MovieClip* ownedClip() const { return clip_.get(); }

private:
    std::unique_ptr<DisplayObject> object_;
    std::unique_ptr<MovieClip> clip_;
};

// The markers along a battle path of integer points (world units; 300 to a tile). Its length L is the
// sum of the whole-number lengths of its segments; a path longer than 199 gets an end marker at its first
// point, and one longer than 399 also b - 1 markers (at least one) spaced ((L mod 200) / b + 200) apart,
// b = L / 200, measured from the last point back towards the first. Every marker starts unseen (scale 0,
// alpha 0, frame 0).
class PathMarkers : public OwnedListSprite<MovieClip> {
public:
    using ToScreen = std::function<std::pair<float, float>(float tileX, float tileY)>;
    PathMarkers() = default;
    static int pathLength(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys);
    void show(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys, const ToScreen& toScreen);
    // The intermediate markers, nearest the last point first, and the end marker (null when none).
    const std::vector<std::unique_ptr<MovieClip>>& markers() const { return ownedList(); }
    MovieClip* endMarker() const { return ownedExtra(); }
};

// A row with an on/off button bound to an index (-1 when made). With an index of 0 or more the row, in
// the map-editing mode, toggles that index in the editor (which marks itself dirty and refreshes) and
// shows the editor's answer; outside it the row's state simply flips. The button clip shows frame 0 when on
// and 1 when off. With index kSharedIndex the state flips, the button shows the frame of the state it had,
// and the shared listener (the open popup of kind 99) is told the new state.
class ToggleRow : public ScalableWidget {
public:
    static constexpr int kSharedIndex = -2;
    struct Editor {
        std::function<bool()> editing;          // the map-editing mode is on
        std::function<bool(int index)> toggle; // toggles the index; answers its new state
        std::function<void()> markDirty;
        std::function<void()> refresh;
    };
    ToggleRow();
    ~ToggleRow() override;
    void setIndex(int index) { index_ = index; }
    int index() const { return index_; }
    void setOn(bool on);
    bool isOn() const { return on_; }
    void setEditor(Editor editor) { editor_ = std::move(editor); }
    void setSharedListener(std::function<void(bool on)> listener) { shared_ = std::move(listener); }
    void press();
    void onButtonPressed(Button& button) override;
    GameButton* toggleButton() const { return button_; }
    int shownFrame() const;

private:
    void showFrame(bool on);
    GameButton* button_ = nullptr;
    Editor editor_;
    std::function<void(bool)> shared_;
    int index_ = -1;
    bool on_ = false;
};

// The category grid's arithmetic: the columns for n items (5 up to 10 items, (n + 1) / 2 for 11 to 14, 8
// from 15), and item i's place: column i mod B, row i / B, the last incomplete row shifted right by half
// its missing columns; the first column at firstX + (8 - B) / 2 column spacings + half the view's width.
int categoryGridColumns(int itemCount);
struct CategoryGridMetrics {
    float firstX = 0.0f;
    float firstY = 0.0f;
    float columnSpacing = 0.0f;
    float rowSpacing = 0.0f;
    float viewWidth = 0.0f;
};
std::vector<std::pair<float, float>> layoutCategoryGrid(int itemCount, const CategoryGridMetrics& metrics);

} // namespace ql
