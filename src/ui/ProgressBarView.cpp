#include "ui/ProgressBarView.h"

#include <algorithm>
#include <cstdlib>

#include "ui/ProgressBar.h"
#include "ui/TextField.h"

namespace ql {

namespace {

std::unique_ptr<TextField> field(Sprite& owner, const String& text, float x, float y) {
    auto made = std::make_unique<TextField>();
    made->setText(text);
    made->setPosition(x, y);
    owner.addChild(made.get());
    return made;
}

} // namespace

ProgressBarView::ProgressBarView(int32_t low, int32_t high, int32_t from, int32_t to)
    : low_(low), high_(std::max(high, low)), from_(from), to_(to) {
    const int64_t change = std::llabs(static_cast<int64_t>(to) - static_cast<int64_t>(from));
    duration_ = static_cast<float>(std::min<double>(kMaxSeconds, static_cast<double>(change) * kSecondsPerUnit));
    back_ = std::make_unique<Shape>();
    ShapeItem backing;
    backing.rect = {0.0f, 0.0f, kWidth, kHeight};
    backing.rgba = {0.1f, 0.1f, 0.14f, 1.0f};
    back_->setItems({backing});
    addChild(back_.get());
    fill_ = std::make_unique<Shape>();
    addChild(fill_.get());
    value_ = field(*this, String(), 4.0f, 0.0f);
    const String label = to > from   ? String::format("+%lld", static_cast<long long>(change))
                         : to < from ? String::format("-%lld", static_cast<long long>(change))
                                     : String();
    label_ = field(*this, label, kWidth + 8.0f, 0.0f);
    // No bar clip, sounds, icon or marker: the bar paces the value and writes its text; the fill is drawn.
    bar_ = std::make_unique<ProgressBar>(nullptr, value_.get(), from, to, high_, String(), String(), duration_, low_,
                                         nullptr, nullptr, progress_bar::kShowNow, nullptr, String());
    update(0.0f);
}

ProgressBarView::~ProgressBarView() {
    bar_.reset();
    removeAllChildren();
}

void ProgressBarView::update(float dt) {
    if (!done_) {
        done_ = bar_->update(dt);
    }
    ShapeItem fillItem;
    fillItem.rect = {0.0f, 0.0f, kWidth * fill(), kHeight};
    fillItem.rgba = {0.3f, 0.8f, 0.4f, 1.0f};
    fill_->setItems({fillItem});
}

int32_t ProgressBarView::shownValue() const {
    // A finished bar shows its target (also a bar of no range, which the bar does not count up).
    return done_ ? to_ : static_cast<int32_t>(bar_->value());
}

float ProgressBarView::fill() const {
    if (high_ <= low_) {
        return 1.0f;
    }
    const double part = (static_cast<double>(shownValue()) - low_) / (static_cast<double>(high_) - low_);
    return static_cast<float>(std::clamp(part, 0.0, 1.0));
}

const String& ProgressBarView::labelText() const { return label_->getText(); }

const String& ProgressBarView::valueText() const { return value_->getText(); }

} // namespace ql
