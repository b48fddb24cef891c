/*
 * Loads a clip into a widget and takes the track's size from two marker children. setupTrackWidget
 * has to run first: until then the container and the callback holder are null, which
 * getRequiredCallback reports.
 */
#include "screens/rewards/TrackWidget.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupCallbacks.h"

namespace ql {

namespace tw = track_widget;

TrackWidget::TrackWidget() = default;

TrackWidget::~TrackWidget() {
    // The container is owned by this object while also being a child in the display tree. It is
    // unlinked here because the unique_ptr frees it before the base class destructor runs.
    if (content_ != nullptr) {
        content_->removeFromParent();
    }
}

bool setupTrackWidget(TrackWidget& widget) {
    const String file(tw::kClipFile);
    if (!hasBuiltInClipFile(file)) {
        widget.file_.acquire(file);
    }
    widget.setExportName(String(tw::kExport));
    widget.setClip(loadClipInitNamed(file, String(tw::kExport)));
    bool measured = false;
    if (MovieClip* clip = widget.getClip()) {
        DisplayObject* start = clip->getChildByName(tw::kStartChild);
        DisplayObject* end = clip->getChildByName(tw::kEndChild);
        if (start != nullptr && end != nullptr) {
            // The markers may stand in either order: x = 300 and x = 20 give a length of 280.
            widget.trackLength_ = std::fabs(end->getX() - start->getX());
            widget.thickness_ = std::max(start->getHeight(), end->getHeight());
            measured = true;
        } else {
            reportError(String::format("track widget: the clip %s lacks its end children", tw::kExport));
        }
    }
    // A repeated set-up keeps the existing container and holder, so pointers handed out earlier
    // stay valid.
    if (widget.content_ == nullptr) {
        widget.content_ = std::make_unique<Sprite>();
    }
    widget.addChild(widget.content_.get());
    if (widget.callback_ == nullptr) {
        widget.callback_ = std::make_unique<CallbackHolder>();
    }
    return measured;
}

CallbackHolder* getRequiredCallback(const TrackWidget& widget) {
    CallbackHolder* callback = widget.callback();
    if (callback == nullptr) {
        reportError("track widget: no callback holder (the widget is not set up)", false);
    }
    return callback;
}

} // namespace ql
