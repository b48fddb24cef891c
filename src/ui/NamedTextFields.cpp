/*
 * Walks the direct display children of a widget's clip and picks the text fields whose instance
 * name is in a fixed pair. Both public functions match through namedFieldAt: one re-fits every
 * match and counts them, the other copies two scales from the first match and stops.
 */
#include "ui/NamedTextFields.h"

#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The clip's display child at `index` when it is a text field whose instance name is one of the pair.
TextField* namedFieldAt(const MovieClip& clip, int index, const char* const (&names)[2]) {
    DisplayObject* child = clip.getChildAt(index);
    if (child == nullptr || !child->isTextField()) {
        return nullptr;
    }
    // Looked up by pointer because `index` counts display children, which differ from instance
    // slots when a frame leaves some instances out.
    const String& name = clip.getInstanceName(static_cast<const DisplayObject*>(child));
    return name.equals(names[0]) || name.equals(names[1]) ? static_cast<TextField*>(child) : nullptr;
}

} // namespace

int fitNamedTextFields(ClipWidget& widget) {
    MovieClip* clip = widget.getClip();
    if (clip == nullptr) {
        return 0;
    }
    int fitted = 0;
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        if (TextField* field = namedFieldAt(*clip, i, named_text_fields::kFitNames)) {
            field->fitOrRestore();
            ++fitted;
        }
    }
    return fitted;
}

bool readNamedTextFieldPlacement(const ClipWidget& widget, NamedTextFieldPlacement& out) {
    const MovieClip* clip = widget.getClip();
    if (clip == nullptr) {
        return false;
    }
    // When both names are present, the field earlier in display order wins, whatever its position
    // in kPlacementNames.
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        if (const TextField* field = namedFieldAt(*clip, i, named_text_fields::kPlacementNames)) {
            out.scale = field->getScaleX();
            out.layoutScale = field->getLayoutScale();
            return true;
        }
    }
    return false;
}

} // namespace ql
