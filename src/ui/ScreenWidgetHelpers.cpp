/*
 * Finds children of a clip by name and sets their visibility, frame, position or text alignment.
 * The functions keep no state of their own, so a call that needs a child looks it up again. Where
 * a lookup is tested here, a missing child leads to a skipped step or to a null, false or zero
 * result. The kind badge and the language variants instead pass their names straight to
 * setChildVisible.
 */
#include "ui/ScreenWidgetHelpers.h"

#include "core/Log.h"
#include "data/LanguageSelection.h"
#include "ui/CheckButton.h"
#include "ui/ClipWidget.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

int modeIconFrame(int kind) {
    switch (kind) {
    case 0: return 3;
    case 3: return 4;
    default: return -1;
    }
}

// With report false, the null result is the only sign of a missing clip or field, so the caller
// has to test it either way.
TextField* findTextFieldOrReport(const MovieClip* clip, const String& name, bool report) {
    if (clip == nullptr) {
        if (report) {
            reportError(String::format("no text field %s: no clip", name.c_str()));
        }
        return nullptr;
    }
    TextField* field = clip->findTextFieldByString(name);
    if (field == nullptr && report) {
        const String& owner = clip->getExportName();
        reportError(String::format("no text field %s in %s", name.c_str(), owner.isEmpty() ? "clip" : owner.c_str()));
    }
    return field;
}

void setExclusiveBadges(MovieClip& clip, uint32_t flags) {
    const bool a = (flags & kBadgeA) != 0;
    const bool b = (flags & kBadgeB) != 0;
    const bool c = (flags & kBadgeC) != 0;
    const bool d = (flags & kBadgeD) != 0;
    // Each entry requires the earlier flags to be clear, so at most one badge shows. Flags 6 (B
    // and C) give b true and c false, which leaves just the third badge visible. The constant
    // false still matters: it hides the second badge if the clip had it showing.
    const bool shown[5] = {a, false, b && !a, c && !a && !b, d && !a && !b && !c};
    for (int i = 0; i < 5; ++i) {
        if (DisplayObject* badge = clip.getChildByName(screen_helpers::kBadgeNames[i])) {
            badge->setVisible(shown[i]);
        }
    }
}

bool gotoAndStopClamped(MovieClip& clip, const char* name, int frame, int fallback) {
    MovieClip* child = clip.findMovieClip(name);
    if (child == nullptr) {
        return false;
    }
    // Frames count from 0: a child of 4 frames accepts 0 to 3, and 4 or -1 goes to the fallback.
    // The fallback itself is passed on unchecked, and the result is true in both cases.
    child->gotoAndStop(frame >= 0 && frame < child->getFrameCount() ? frame : fallback);
    return true;
}

bool setTextFieldFlag16(MovieClip& clip, const char* name) {
    TextField* field = clip.findTextField(name);
    if (field == nullptr) {
        return false;
    }
    field->setAlignShrink();
    return true;
}

void hideStoredChild(MovieClip& clip) {
    clip.setChildVisible(screen_helpers::kKindBadge, false);
}

void showKindBadge(MovieClip& clip, int itemKind) {
    clip.setChildVisible(screen_helpers::kKindBadge, isDoubleKind(itemKind));
}

void showLanguageVariant(MovieClip& clip, const String& language, bool hideAll) {
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        // The code must equal the table entry exactly. With hideAll neither language matches, so
        // the third child is the one left showing.
        const bool shown = !hideAll && language.equals(screen_helpers::kLanguageVariantCodes[i]);
        clip.setChildVisible(screen_helpers::kLanguageVariantNames[i], shown);
        any = any || shown;
    }
    clip.setChildVisible(screen_helpers::kLanguageVariantNames[2], !any);
}

void showLanguageVariant(MovieClip& clip, bool hideAll) {
    showLanguageVariant(clip, currentLanguageCode(), hideAll);
}

bool centreChildOnScreen(ClipWidget& widget) {
    DisplayObject* child = widget.getChildByName(screen_helpers::kCentreChild);
    if (child == nullptr) {
        return false;
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // Just x changes, and it is in the space of the child's parent. A usable width of 1000 gives
    // 500 - 45 = 455.
    child->setX(width * 0.5f - screen_helpers::kCentreShift);
    return true;
}

void cacheBoundsInParent(QuadRect& record, DisplayObject& object) {
    record = object.getBounds();
}

bool isDoubleKind(int itemKind) {
    return itemKind == 14 || itemKind == 15;
}

int setTwoInstancesVisible(ClipWidget& widget, bool visible) {
    MovieClip* clip = widget.getClip();
    if (clip == nullptr) {
        return 0;
    }
    int changed = 0;
    for (const char* name : screen_helpers::kPairNames) {
        if (DisplayObject* child = clip->getChildByName(name)) {
            child->setVisible(visible);
            ++changed;
        }
    }
    // 0, 1 or 2; a result of 0 can mean a missing clip as well as two missing children.
    return changed;
}

ToggleWidget* createToggleOnChild(ClipWidget& widget, const String& name) {
    MovieClip* clip = widget.getClip();
    // Tested here because createOnChild takes the clip by reference.
    if (clip == nullptr) {
        reportError(String::format("no clip to make the toggle %s on", name.c_str()));
        return nullptr;
    }
    return ToggleWidget::createOnChild(*clip, name, &widget);
}

} // namespace ql
