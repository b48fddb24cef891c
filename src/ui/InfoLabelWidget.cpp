/*
 * Builds a small label strip from a clip file made in memory and shows a caption with a text or a
 * number in it. Both constructors format their line and pass it to show, which registers the clip
 * file, instantiates the part as the widget's clip and fills its text field.
 */
#include "ui/InfoLabelWidget.h"

#include <memory>
#include <vector>

#include "core/LocalizedText.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// info_label: a strip (-110..110, -16..16) with the text field and the two paired dot clips at its ends.
std::shared_ptr<ClipFile> makeInfoLabelFile() {
    ClipFileWriter w;
    w.addShape(1, {{-110, -16, 110, 16, 40, 48, 70, 255}});
    w.addShape(2, {{-106, -4, -98, 4, 240, 200, 80, 255}});
    w.addShape(3, {{98, -4, 106, 4, 240, 200, 80, 255}});
    // Ends at -94 and 94, four units short of the dots' inner edges at -98 and 98.
    w.addTextField(4, String(), {-94, -12, 94, 12});
    // The dots are clips, so that a toggle can be made on either.
    w.addTimeline(11, {{2, "dot"}});
    w.addTimeline(12, {{3, "dot"}});
    w.addTimeline(10, {{1, "bg"},
                       {11, screen_helpers::kPairNames[0]},
                       {12, screen_helpers::kPairNames[1]},
                       {4, InfoLabelWidget::kTextField}});
    w.addExport(InfoLabelWidget::kExport, 10);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(InfoLabelWidget::kClipFile)));
}

String caption(const String& key) {
    const String* text = localize(key);
    // A key without a localized text is shown as it stands.
    return text != nullptr ? *text : key;
}

} // namespace

void registerInfoLabelParts() {
    // Built on the first call and kept; later calls just register the same file again.
    static const std::shared_ptr<ClipFile> file = makeInfoLabelFile();
    registerBuiltInClipFile(String(InfoLabelWidget::kClipFile), file);
}

InfoLabelWidget::InfoLabelWidget(const String& captionKey, const String& text) {
    show(String::format(kTextPattern, caption(captionKey).c_str(), text.c_str()));
}

InfoLabelWidget::InfoLabelWidget(const String& captionKey, long long value, long long bonus) {
    // A bonus of 0 picks the pattern without a bonus; a negative one still takes kBonusPattern.
    show(bonus != 0 ? String::format(kBonusPattern, caption(captionKey).c_str(), value, bonus)
                    : String::format(kValuePattern, caption(captionKey).c_str(), value));
}

void InfoLabelWidget::show(const String& text) {
    registerInfoLabelParts();
    setExportName(String(kExport));
    setClip(instantiatePanelPart(String(kClipFile), String(kExport)));
    // Set before the field lookup, so text_ holds the line even when the clip has no such field.
    text_ = text;
    MovieClip* clip = getClip();
    TextField* field = clip != nullptr ? clip->findTextField(kTextField) : nullptr;
    if (field == nullptr) {
        return;
    }
    FontManager* fonts = FontManager::get();
    // With no font loaded, the field keeps the one it has.
    if (fonts != nullptr && fonts->getFontCount() > 0) {
        field->setFont(fonts->getFont(0));
    }
    field->setAlignFlags(0x12);
    field->setTextColour({1.0f, 1.0f, 1.0f, 1.0f});
    field->setText(text_);
}

} // namespace ql
