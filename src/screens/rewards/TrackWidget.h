#pragma once

#include <memory>

#include "app/ResourceFileSet.h"
#include "ui/ClipWidget.h"

// A display widget laid out along a track clip: the clip's two end children mark where the track begins
// and ends, which gives its length and its thickness; the widget's content goes into a container above
// the clip, and its owners hear the widget through the widget's callback holder. Main thread only.

namespace ql {

class CallbackHolder;

namespace track_widget {
inline constexpr const char kClipFile[] = "ui/track_widget.qc";
inline constexpr const char kExport[] = "track_widget";
inline constexpr const char kStartChild[] = "track_start";
inline constexpr const char kEndChild[] = "track_end";
} // namespace track_widget

class TrackWidget : public ClipWidget {
public:
    TrackWidget();
    ~TrackWidget() override;

    // The distance between the two end children along x, and the taller end's height (0 before set-up and
    // for a clip without its ends).
    float trackLength() const { return trackLength_; }
    float thickness() const { return thickness_; }
    // Null before set-up.
    Sprite* content() const { return content_.get(); }
    CallbackHolder* callback() const { return callback_.get(); }

private:
    friend bool setupTrackWidget(TrackWidget& widget);

    float trackLength_ = 0.0f;
    float thickness_ = 0.0f;
    std::unique_ptr<Sprite> content_;
    std::unique_ptr<CallbackHolder> callback_;
    HeldName file_;
};

// Loads the track clip (track_widget::kClipFile / kExport) as the widget's clip, measures its two end
// children, adds the content container above the clip and creates the widget's callback holder. A clip
// that does not load, or lacks an end child, is reported: the widget keeps what it has (a length and
// thickness of 0) and still gets its container and holder; false then.
bool setupTrackWidget(TrackWidget& widget);

// The widget's callback holder; null, reported, before the widget was set up.
CallbackHolder* getRequiredCallback(const TrackWidget& widget);

} // namespace ql
