#pragma once

#include <cstdint>

#include "core/String.h"
#include "ui/ClipWidget.h"

// A small label: a rounded strip with one text, "<caption>: <text>". The caption is the localized text of
// a key (the key itself when it has none). The numeric form shows "<caption>: <value>", and with a nonzero
// bonus "<caption>: <value> (+<bonus>)".

namespace ql {

class InfoLabelWidget : public ScalableWidget {
public:
    static constexpr const char kClipFile[] = "builtin/info_label.qc";
    static constexpr const char kExport[] = "info_label";
    static constexpr const char kTextField[] = "text";
    static constexpr const char kTextPattern[] = "%s: %s";
    static constexpr const char kValuePattern[] = "%s: %lld";
    static constexpr const char kBonusPattern[] = "%s: %lld (+%lld)";

    InfoLabelWidget(const String& captionKey, const String& text);
    InfoLabelWidget(const String& captionKey, long long value, long long bonus);

    // What the label shows (also without a clip).
    const String& text() const { return text_; }

private:
    void show(const String& text);

    String text_;
};

// Registers the built-in clip file of the info label (again: the same file).
void registerInfoLabelParts();

} // namespace ql
