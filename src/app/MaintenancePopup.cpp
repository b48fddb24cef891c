/*
 * Shows a maintenance record on three text lines and counts its time down. setRecord and refresh
 * copy the record's seconds into left_, which update then lowers; showTime writes the time line
 * only when the whole second changes. The countdown leaves the record untouched, so a refresh
 * starts again from its full time.
 */
#include "app/MaintenancePopup.h"

#include <algorithm>
#include <cmath>

#include "app/SystemAlerts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr float kLineWidth = 560.0f;
constexpr float kLineHeight = 40.0f;

// The vector owns the field and the parent receives a raw pointer. That pointer survives growth of
// the vector, since only the unique_ptr moves, not the field.
TextField* addLine(std::vector<std::unique_ptr<TextField>>& fields, Sprite& parent, float y) {
    fields.push_back(std::make_unique<TextField>());
    TextField* field = fields.back().get();
    field->setBox({-kLineWidth / 2, -kLineHeight / 2, kLineWidth / 2, kLineHeight / 2});
    field->setPosition(0.0f, y);
    parent.addChild(field);
    return field;
}

const String& emptyText() {
    static const String kEmpty;
    return kEmpty;
}

} // namespace

void MaintenanceRecord::update(const String& title, int seconds, const String& text) {
    title_ = title;
    seconds_ = seconds;
    text_ = text;
}

MaintenancePopup::MaintenancePopup() {
    title_ = addLine(fields_, *this, -60.0f);
    time_ = addLine(fields_, *this, 0.0f);
    text_ = addLine(fields_, *this, 60.0f);
}

// The fields are members and die before the Sprite base, so they are detached first; otherwise the
// base would still list destroyed children.
MaintenancePopup::~MaintenancePopup() {
    removeAllChildren();
}

void MaintenancePopup::setRecord(std::unique_ptr<MaintenanceRecord> record) {
    record_ = std::move(record);
    refresh();
}

void MaintenancePopup::refresh() {
    if (record_ == nullptr) {
        title_->setText(String());
        text_->setText(String());
        left_ = 0.0;
    } else {
        // Without a title of its own the notice shows the maintenance message for its time.
        title_->setText(record_->title().isEmpty() ? maintenanceMessage(record_->seconds()) : record_->title());
        text_->setText(record_->text());
        left_ = record_->seconds() > 0 ? static_cast<double>(record_->seconds()) : 0.0;
    }
    // remaining() is never negative, so -1 forces the time line to be written even if the number
    // is the same as before.
    shownSeconds_ = -1;
    showTime();
}

void MaintenancePopup::setTimeLeft(double seconds) {
    if (record_ == nullptr) {
        return;
    }
    // A record of 90 seconds caps the value at 91; a negative record counts as 0, giving a cap of
    // 1. Call this after setRecord or refresh, as both overwrite left_.
    const double most = static_cast<double>(std::max(record_->seconds(), 0)) + 1.0;
    left_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, most) : 0.0;
    showTime();
}

void MaintenancePopup::update(float dt) {
    if (record_ == nullptr || left_ <= 0.0) {
        return;
    }
    // A NaN, infinite or negative dt leaves the countdown where it is.
    if (std::isfinite(dt) && dt > 0.0f) {
        left_ -= static_cast<double>(dt);
    }
    if (left_ < 0.0) {
        left_ = 0.0;
    }
    showTime();
}

int MaintenancePopup::remaining() const {
    // The fraction is cut off: 59.9 shows as 59, and during the last second the line already reads
    // 0 while left_ is still running.
    return left_ > 0.0 ? static_cast<int>(left_) : 0;
}

void MaintenancePopup::showTime() {
    const int seconds = record_ != nullptr ? remaining() : 0;
    if (seconds == shownSeconds_) {
        return; // the same second: nothing to lay out again
    }
    shownSeconds_ = seconds;
    time_->setText(record_ != nullptr ? formatTimeSpan(seconds) : String());
}

const String& MaintenancePopup::titleLine() const { return title_ != nullptr ? title_->getText() : emptyText(); }
const String& MaintenancePopup::timeLine() const { return time_ != nullptr ? time_->getText() : emptyText(); }
const String& MaintenancePopup::textLine() const { return text_ != nullptr ? text_->getText() : emptyText(); }

} // namespace ql
