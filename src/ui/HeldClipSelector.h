#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/MovieClip.h"

// Screen parts that show one exchangeable object inside a frame clip, a widget made around a clip that a
// screen's clip already holds, and the measured size of a text field's text.

namespace ql {

class ClipWidget;
class TextField;

// A sprite that shows a frame clip whose first instance is the held object (what the holder shows for its
// current entry), with a list of entries of which one is current. A clip held shows the current entry as
// its frame (clamped to its frames); derived holders show entries their own way by overriding select.
class HeldClipSelector : public Sprite {
public:
    // The frame (its first instance becomes the held object); a null frame holds nothing.
    explicit HeldClipSelector(std::unique_ptr<MovieClip> frame);
    ~HeldClipSelector() override;

    MovieClip* frame() const { return frame_.get(); }
    // The object in the frame's first place (null when the frame has no instance).
    DisplayObject* held() const { return held_; }
    // The held object when it is a clip.
    MovieClip* heldClip() const { return heldClip_; }

    void addEntry(const String& entry) { entries_.push_back(entry); }
    const std::vector<String>& entries() const { return entries_; }
    int current() const { return current_; }
    // Makes entry `index` current and shows it; false (nothing changed) for an index outside the entries.
    virtual bool select(int index);

private:
    friend bool replaceHeldClip(HeldClipSelector& holder, std::unique_ptr<DisplayObject> object);

    std::unique_ptr<MovieClip> frame_;
    DisplayObject* held_ = nullptr;   // owned by the frame
    MovieClip* heldClip_ = nullptr;   // held_ when it is a clip
    std::vector<String> entries_;
    int current_ = -1;
};

// Puts `object` in the place of the holder's held object (its matrix, colour and display index; the old
// object is deleted), remembers it (a clip also as the held clip, made interactive) and selects the current
// entry again so the new object shows it. False (the object dropped, the holder unchanged) when the object
// is null or the frame has no instance to replace.
bool replaceHeldClip(HeldClipSelector& holder, std::unique_ptr<DisplayObject> object);

// A widget around a clip that exists already: no clip file is read; the clip becomes the widget's clip
// (interactive) and the export name is copied.
std::unique_ptr<ClipWidget> makeWidgetAroundClip(std::unique_ptr<MovieClip> clip, const String& exportName);

namespace clip_widget_texts {
// The two texts a widget made by setupTextAndWidget shows.
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTextField[] = "text";
} // namespace clip_widget_texts

// In `part`: the named text field (searched through descendants) shows the localized text of `textKey`
// and becomes visible (a missing field is logged); the named child clip becomes visible and moves into a
// new widget that takes its place in its clip (the clip owns the widget); the widget's title and text
// fields show the localized texts of `titleKey` and `bodyKey`. The widget, or null when the clip child
// is missing (logged).
ClipWidget* setupTextAndWidget(MovieClip& part, const char* clipName, const char* textName, const String& textKey,
                               const String& titleKey, const String& bodyKey);

// What a text field's text measures: the width of its widest line and the number of lines it lays out in,
// in the field's units; 0 wide and one line for a field without a font or text.
struct TextModelMetrics {
    float width = 0.0f;
    int lines = 1;
    String measuredText; // the text the values belong to
    bool measured = false;
    // Refreshes the values when the field's text differs from the one measured (or nothing was measured
    // yet); true when it did.
    bool follow(TextField& field);
};

// Measures the field's text anew (a pass over its laid-out lines) into `metrics`.
void refreshModelMetrics(TextField& field, TextModelMetrics& metrics);

} // namespace ql
