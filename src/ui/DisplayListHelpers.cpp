/*
 * Small operations on display objects and named clip parts that screens hold: inserting,
 * searching, labelling, copying, describing and setting a clip to a time. The functions keep no
 * state of their own; what must last between calls, such as a label's first colour, stays with the
 * caller. Most lookups by name report a missing part through their return value, and the dump
 * function builds its line with the describe function before reporting it.
 */
#include "ui/DisplayListHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Log.h"

#include "ui/Button.h"
#include "ui/DisplayHelpers.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

bool addToContainerAt(Sprite& container, DisplayObject* item, int index) {
    if (item == nullptr) {
        return false;
    }
    // With 4 children, index 99 becomes 4 and appends, while -1 becomes 0 and goes below the
    // others.
    const int clamped = std::clamp(index, 0, container.getNumChildren());
    return container.addChildAt(item, clamped);
}

TextField* findItemByText(const std::vector<TextField*>& fields, const String& text) {
    // Null entries are skipped, and of several fields with the same text the first in the list
    // wins.
    for (TextField* field : fields) {
        if (field != nullptr && field->getText() == text) {
            return field;
        }
    }
    return nullptr;
}

Button* findEntryByName(const std::vector<Button*>& buttons, const String& name) {
    for (Button* button : buttons) {
        if (button != nullptr && button->getName() == name) {
            return button;
        }
    }
    return nullptr;
}

bool setChildVisibleIfMatches(MovieClip& clip, int value, int current, const char* name) {
    DisplayObject* child = clip.getChildByName(name);
    if (child == nullptr) {
        return false;
    }
    child->setVisible(value == current);
    return true;
}

bool setLabelledValue(MovieClip& clip, const char* fieldName, const String& value, std::array<float, 4>& colour,
                      const char* iconName) {
    TextField* field = clip.findTextField(fieldName);
    if (field == nullptr) {
        return false;
    }
    // Negative alpha marks a colour not read yet. It is read once, so a caller that later changes
    // the array sets the colour of the following calls; each label needs its own array.
    if (colour[3] < 0.0f) {
        colour = field->getTextColour();
    }
    field->setTextColour(colour);
    field->setText(value);
    // Centring comes after the new text is set, because it measures the width of that text.
    if (iconName != nullptr) {
        if (DisplayObject* icon = clip.getChildByName(iconName)) {
            centreIconAndText(*field, *icon);
        }
    }
    return true;
}

bool setToggleLabel(MovieClip& clip, bool on, const String& text) {
    MovieClip* toggle = clip.findMovieClip("toggle");
    if (toggle == nullptr) {
        return false;
    }
    toggle->gotoAndStop(on ? 0 : 1);
    // The label name goes with the frame chosen above. A missing label does not count as failure:
    // the toggle still shows and the result is true.
    if (TextField* field = toggle->findTextField(on ? "on_label" : "off_label")) {
        field->setText(text);
    }
    toggle->setVisible(true);
    return true;
}

std::unique_ptr<Shape> cloneShape(const Shape& shape) {
    // The copy has the items, matrix and colour transform but is in no container; the caller adds
    // it where it is needed.
    auto copy = std::make_unique<Shape>();
    copy->setItems(shape.items());
    copy->setMatrix(shape.getMatrix());
    copy->setColorTransform(shape.getColorTransform());
    return copy;
}

float getHeldWidth(DisplayObject* held) {
    if (held == nullptr) {
        return 0.0f;
    }
    const QuadRect box = held->getBounds();
    return std::max(box.right - box.left, 0.0f);
}

void applyStoredY(DisplayObject* held, float storedY) {
    if (held != nullptr) {
        held->setY(storedY);
    }
}

void layoutCentredWithBackdrop(DisplayObject& part, DisplayObject* backdrop, float screenWidth, float screenHeight,
                               float usableWidth, float usableHeight) {
    if (backdrop != nullptr) {
        // A 1024 x 768 screen gives a backdrop of 1050 x 794. The part is centred by the usable
        // size instead, which may differ from the screen's.
        backdrop->scaleToSize(screenWidth + 26.0f, screenHeight + 26.0f);
    }
    part.setPositionRounded(usableWidth * 0.5f, usableHeight * 0.5f);
}

String describeDisplayObject(DisplayObject& object, const char* label) {
    const char* shown = label != nullptr ? label : "";
    if (object.isMovieClip()) {
        const String& exportName = static_cast<MovieClip&>(object).getExportName();
        // A clip with an empty export name falls through to the description by numbers.
        if (!exportName.isEmpty()) {
            return String(shown) + String(": ") + exportName;
        }
    }
    const int children = object.isSprite() ? static_cast<Sprite&>(object).getNumChildren() : 0;
    char text[160];
    // The label is joined on afterwards, outside this buffer, so a long one is neither cut nor
    // able to crowd out the numbers.
    std::snprintf(text, sizeof text, ": %d children at (%.1f, %.1f), size %.1f x %.1f", children,
                  static_cast<double>(object.getX()), static_cast<double>(object.getY()),
                  static_cast<double>(object.getWidth()), static_cast<double>(object.getHeight()));
    return String(shown) + String(text);
}

String dumpDisplayObject(DisplayObject& object, const char* label) {
    String line = describeDisplayObject(object, label);
    reportError(line.c_str(), false);
    return line;
}

void syncClipToTime(MovieClip& clip, bool byTime, float seconds, float fraction) {
    if (byTime) {
        clip.gotoTime(seconds);
        return;
    }
    const int frames = clip.getFrameCount();
    if (frames > 0) {
        // With 10 frames, a fraction of 0.37 gives 3.7 and so frame 3; a fraction of 1 gives 10,
        // past the end, and so frame 9.
        const float wanted = static_cast<float>(frames) * fraction;
        // NaN and values past the end land on the last frame; negative ones on the first.
        int frame = frames - 1;
        // A comparison with NaN is false, so NaN keeps the last frame and is not cast to int,
        // which would be undefined.
        if (wanted < static_cast<float>(frames - 1)) {
            frame = wanted > 0.0f ? static_cast<int>(wanted) : 0;
        }
        clip.gotoAndStop(frame);
    }
    // Stopping the clip at a frame passes no time to the clips inside it, so they get it here,
    // also when the clip itself has no frames.
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        DisplayObject* instance = clip.getInstance(i);
        if (instance != nullptr && instance->isMovieClip()) {
            static_cast<MovieClip*>(instance)->gotoTime(seconds);
        }
    }
}

} // namespace ql
