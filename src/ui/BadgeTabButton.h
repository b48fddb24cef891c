#pragma once

#include <memory>

#include "core/String.h"
#include "ui/CheckButton.h"

// A tab button with a count badge: a child clip of the button's clip that shows how many new things the
// tab holds, in a plain or a highlighted look. The badge shows while there is a count or a highlight; it
// sits at one x while the tab is checked and at another while it is not.

namespace ql {

class MovieClip;

namespace badge_tab {
inline constexpr const char kClipFile[] = "builtin/badge_tab.qc";
inline constexpr const char kExport[] = "badge_tab";
inline constexpr const char kBadgeChild[] = "badge";
inline constexpr const char kPlainLabel[] = "plain";
inline constexpr const char kHighlightLabel[] = "highlight";
inline constexpr const char kCountField[] = "count";
inline constexpr const char kTitleField[] = "badge_title";
inline constexpr const char kNoteField[] = "badge_note";
inline constexpr const char kTitleKey[] = "TID_BADGE_TAB_NEW";
inline constexpr const char kNoteKey[] = "TID_BADGE_TAB_NOTE";
} // namespace badge_tab

// The built-in clip of a badge tab (the badge_tab export: label, face and badge), registered on first use.
std::unique_ptr<MovieClip> makeBadgeTabClip();

class BadgeTabButton : public CheckButton {
public:
    // The badge's states: shown, never shown, hidden again.
    static constexpr int kBadgeShown = -1;
    static constexpr int kBadgeNone = 0;
    static constexpr int kBadgeHidden = 1;

    BadgeTabButton() = default;
    explicit BadgeTabButton(TabGroup* group) : CheckButton(group) {}

    // The badge's x while the tab is unchecked and while it is checked, and its scale when shown.
    void setBadgeLayout(float uncheckedX, float checkedX, float scale);
    // Stores the count; the badge takes the highlighted or the plain look, shows while highlighted or
    // counting, and shows the count and its two texts.
    void setCount(int count, bool highlight);
    // Shown: visible at its scale. Hidden: a badge not shown yet, or shown, is hidden.
    void showBadge(bool show);
    // The badge at its checked or unchecked x.
    void placeBadge();
    void applyChecked() override;

    int count() const { return count_; }
    int badgeState() const { return badgeState_; }
    MovieClip* badge() const;

private:
    int count_ = 0;
    float badgeScale_ = 1.0f;
    float uncheckedX_ = 0.0f;
    float checkedX_ = 0.0f;
    int badgeState_ = kBadgeNone;
};

} // namespace ql
