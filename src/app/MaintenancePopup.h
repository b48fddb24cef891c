#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// The maintenance countdown the loading screen shows while the server is down for maintenance: the
// notice's title, the time left (counted down by the popup's per-frame update, in whole seconds) and the
// notice's second text, on three text lines centred on the popup. The loading mode gives it a record
// when the server announces the maintenance and updates that record when it announces it again. Main
// thread only.

namespace ql {

class TextField;

// What the popup shows: the two texts of the notice and the seconds left when it was given.
class MaintenanceRecord {
public:
    MaintenanceRecord(const String& title, int seconds, const String& text) { update(title, seconds, text); }
    // A newer notice replaces the texts and the time left.
    void update(const String& title, int seconds, const String& text);

    const String& title() const { return title_; }
    int seconds() const { return seconds_; }
    const String& text() const { return text_; }

private:
    String title_;
    int seconds_ = 0;
    String text_;
};

class MaintenancePopup final : public Sprite {
public:
    MaintenancePopup();
    ~MaintenancePopup() override;

    // The record to show (replaces one given before); its countdown starts now.
    void setRecord(std::unique_ptr<MaintenanceRecord> record);
    MaintenanceRecord* record() const { return record_.get(); }
    // The record's texts and time left changed: shown again, the countdown restarted from them.
    void refresh();
    // The countdown from the exact time left (the record holds whole seconds; a part of a second already
    // gone is given here), never more than a second past the record's time.
    void setTimeLeft(double seconds);
    // Counts the time left down by dt.
    void update(float dt);

    // Whole seconds left (0 once the countdown ran out, and without a record).
    int remaining() const;
    const String& titleLine() const;
    const String& timeLine() const;
    const String& textLine() const;

private:
    void showTime();

    std::unique_ptr<MaintenanceRecord> record_;
    std::vector<std::unique_ptr<TextField>> fields_;
    TextField* title_ = nullptr;
    TextField* time_ = nullptr;
    TextField* text_ = nullptr;
    double left_ = 0.0;
    int shownSeconds_ = -1;
};

} // namespace ql
