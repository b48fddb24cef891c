#pragma once

#include <memory>

#include "core/String.h"
#include "ui/ClipWidget.h"

// A label on a background that grows with its text: a text wider than three quarters of the background
// (or holding a line-break marker) wraps inside that width, and whatever the text still needs beyond the
// label's box widens (and heightens) the box, stretches the background and pushes the neighbouring
// children aside (the two centred parts by half as much).

namespace ql {

class TextField;

class LabelBox : public ClipWidget {
public:
    static constexpr const char kClipFile[] = "builtin/label_box.qc";
    static constexpr const char kExport[] = "label_box";
    static constexpr const char kBackground[] = "background";
    static constexpr const char kLabelField[] = "label";
    static constexpr const char kNeighbours[2][8] = {"icon", "arrow"};
    static constexpr const char kParts[2][8] = {"shine", "badge"};
    // A text holding this marker always wraps.
    static constexpr const char kBreakMarker[] = "\n";
    static constexpr float kWrapShare = 0.75f;

    LabelBox();
    ~LabelBox() override;

    // Sets the text (see the class comment). With alignLeft the box grows to the right and the neighbours
    // move right; otherwise it grows to the left and they move left. Height growth goes downwards. False
    // without a label field or background.
    bool setText(const String& text, bool alignLeft);
    TextField* label() const;

private:
    void moveNamed(const char* name, float dx, float dy);
};

// Registers the built-in clip file of the label box (again: the same file).
void registerLabelBoxParts();

} // namespace ql
