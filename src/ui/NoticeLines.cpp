/*
 * Builds each notice line from a popup clip, stacks it and counts it down in update. lines_ owns
 * the clips while the display list shows them, so adding and removing must touch both. New lines
 * go to the back, which keeps the oldest at index 0.
 */
#include "ui/NoticeLines.h"

#include "data/rows/DataTable09.h"
#include "ui/ClipFile.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

float noticeLineLifetime() {
    DataTable09* settings = DataTable09::getRegistered();
    const int seconds = settings != nullptr ? settings->getIntSetting(String(notice_lines::kLifetimeSetting),
                                                                      notice_lines::kDefaultLifetime)
                                            : notice_lines::kDefaultLifetime;
    return static_cast<float>(seconds);
}

} // namespace

NoticeLines::NoticeLines() = default;

NoticeLines::~NoticeLines() {
    while (!lines_.empty()) {
        removeLine(0);
    }
}

void NoticeLines::removeLine(size_t index) {
    // Detached first, because the erase destroys the clip and the display list must not keep it.
    lines_[index].clip->removeFromParent();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

MovieClip* NoticeLines::addLine(const String& text, bool highlight, float value) {
    const std::shared_ptr<ClipFile> file = registerPopupParts();
    std::unique_ptr<MovieClip> clip = file != nullptr ? file->instantiateExport(notice_lines::kExport) : nullptr;
    if (clip == nullptr) {
        return nullptr;
    }
    setUpPopupFields(*clip);
    float height = 0.0f;
    if (DisplayObject* object = clip->findDescendantByName(String(notice_lines::kTextField));
        object != nullptr && object->isTextField()) {
        TextField& field = *static_cast<TextField*>(object);
        field.setLayoutOption(notice_lines::kLayoutOption);
        field.setText(text);
        const float width = field.measureTextWidth();
        height = field.measureTextHeight();
        field.setBox({-width * 0.5f, 0.0f, width * 0.5f, height}); // centred on the text
    }
    // Raises the clip by its text height: a field 20 high, with its box at 0 to 20, then ends
    // where it would have begun. Without a text field the height stays 0.
    clip->setY(clip->getY() - height);
    clip->gotoAndStop(0);
    if (highlight) {
        ColorTransform gold;
        gold.multiplyBlue = 90;
        clip->setColorTransform(gold);
    }
    if (static_cast<int>(lines_.size()) >= notice_lines::kMaxLines) {
        removeLine(0);
    }
    // The new line is not in lines_ yet, so only older ones move; a height of 20 lifts each by 30.
    for (Line& line : lines_) {
        line.clip->setY(line.clip->getY() - (height + notice_lines::kGap));
    }
    // Taken before the move below empties `clip`.
    MovieClip* shown = clip.get();
    addChild(shown);
    lines_.push_back({std::move(clip), noticeLineLifetime(), value});
    return shown;
}

void NoticeLines::update(float dt) {
    // Runs backward so that an erase shifts only lines already counted down; going forward would
    // skip one.
    for (size_t i = lines_.size(); i-- > 0;) {
        lines_[i].lifetime -= dt;
        if (lines_[i].lifetime <= 0.0f) {
            removeLine(i);
        }
    }
}

} // namespace ql
