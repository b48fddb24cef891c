/*
 * Shows a popup of check buttons that mirror bits of a flags word owned elsewhere. The constructor
 * loads the built-in clip, turns its named parts into buttons and labels, and refreshes them. A
 * click only sends a toggle request through the callback; the lasting state comes back through the
 * reader, which refresh polls at each update.
 */
#include "ui/OptionsPanel.h"

#include <cmath>
#include <vector>

#include "core/LocalizedText.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

int optionFlagBit0(uint32_t word) {
    return static_cast<int>(word & 1u);
}

int optionFlagBit3(uint32_t word) {
    // The shift binds tighter than the &, so bit 3 is moved down and then isolated: 0x0A gives 1,
    // 0x02 gives 0.
    return static_cast<int>((word & 0xFFu) >> 3 & 1u);
}

uint32_t setOptionFlagBit0(uint32_t word, int value) {
    // A nonzero value of whatever size counts as 1, and the other bits are kept: 0x0A with value 5
    // becomes 0x0B.
    return (word & ~1u) | (value != 0 ? 1u : 0u);
}

namespace {

// options_panel: a card (-160..160, -110..110) with a title, three option rows (a check clip showing an
// off or an on face at "unchecked" / "checked", and a label) and a close button.
std::shared_ptr<ClipFile> makeOptionsFile() {
    ClipFileWriter w;
    w.addShape(1, {{-160, -110, 160, 110, 240, 236, 226, 255}});
    w.addShape(2, {{146, -106, 174, -78, 200, 60, 60, 255}});
    w.addTextField(3, String());
    w.addTimeline(10, {{2, "face"}});
    std::vector<ClipFileChild> card = {{1, "bg"}, {3, "title"}, {10, "close_btn"}};
    for (int i = 0; i < OptionsPanel::kOptionCount; ++i) {
        const float top = static_cast<float>(-60 + 50 * i);
        // Faces take ids 20 + 2i and 21 + 2i, timelines 30 + i, labels 40 + i. A sixth row would
        // give its off face id 30, already the first row's timeline.
        const uint16_t off = static_cast<uint16_t>(20 + 2 * i);
        const uint16_t on = static_cast<uint16_t>(21 + 2 * i);
        w.addShape(off, {{-140, top, -104, top + 36, 150, 150, 160, 255}});
        w.addShape(on, {{-140, top, -104, top + 36, 70, 170, 90, 255}});
        std::vector<ClipFileFrame> frames(2);
        frames[0] = {{{0, 0xFFFF, 0xFFFF}}, "unchecked"};
        frames[1] = {{{1, 0xFFFF, 0xFFFF}}, "checked"};
        const uint16_t timeline = static_cast<uint16_t>(30 + i);
        w.addTimelineFrames(timeline, {{off, "off"}, {on, "on"}}, frames);
        const uint16_t label = static_cast<uint16_t>(40 + i);
        w.addTextField(label, String());
        card.push_back({timeline, OptionsPanel::kOptionNames[i]});
        card.push_back({label, String::format("%s_label", OptionsPanel::kOptionNames[i])});
    }
    w.addTimeline(50, card);
    w.addExport(OptionsPanel::kExport, 50);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(OptionsPanel::kClipFile)));
}

// A key without a text is shown as the key itself. The result refers to the caller's `out`, so the
// next call with the same string overwrites it.
const String& localizedOr(const char* key, String& out) {
    const String name(key);
    const String* text = localize(name);
    out = text != nullptr ? *text : name;
    return out;
}

// The built-in clip's fields are written without a box, so font, box, alignment and colour are set
// here before they show text.
void setUpField(TextField* field, const QuadRect& box, uint8_t align) {
    if (field == nullptr) {
        return;
    }
    field->setFont(FontManager::firstFont());
    field->setBox(box);
    field->setAlignFlags(align);
    field->setTextColour({0.16f, 0.16f, 0.2f, 1.0f});
}

} // namespace

void registerOptionsPanelParts() {
    static const std::shared_ptr<ClipFile> file = makeOptionsFile();
    registerBuiltInClipFile(String(OptionsPanel::kClipFile), file);
}

OptionsPanel::OptionsPanel(FlagsReader readFlags, ToggleSender sendToggle)
    : Popup(kKind), readFlags_(std::move(readFlags)), sendToggle_(std::move(sendToggle)) {
    setKindValue(kSettingsKind);
    // The clip file has to be registered before loadClip asks for it by name.
    registerOptionsPanelParts();
    // Built without a clip; the clip comes now.
    loadClip(String(kClipFile), String(kExport));
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
    String text;
    TextField* title = clip->findTextField("title");
    setUpField(title, {-150, -102, 150, -74}, 0x12);
    if (title != nullptr) {
        title->setText(localizedOr(kTitleKey, text));
    }
    for (int i = 0; i < kOptionCount; ++i) {
        // While the flag is set, createButtonObject makes a CallbackCheckButton, which is what
        // makes the static_cast below valid. It is cleared at once so that buttons made later are
        // of the popup's usual type.
        makingOption_ = true;
        Button* made = createButton(kOptionNames[i], true);
        makingOption_ = false;
        options_[i] = static_cast<CallbackCheckButton*>(made);
        if (options_[i] != nullptr) {
            // The callback captures the panel itself, so it must not be called once the panel is
            // gone.
            options_[i]->setOnClick([this, i] { toggle(i); });
        }
        // Repeats the row spacing of makeOptionsFile; change both together. For row 1 the check
        // spans y -10 to 26 and its label -6 to 22.
        const float top = static_cast<float>(-60 + 50 * i);
        TextField* label = clip->findTextField(String::format("%s_label", kOptionNames[i]).c_str());
        setUpField(label, {-96, top + 4, 150, top + 32}, 0x10);
        if (label != nullptr) {
            label->setText(localizedOr(kLabelKeys[i], text));
        }
    }
    createGameButton("close_btn", 0);
    // Sets the checks from the current word now, so the panel is right before its first update.
    refresh();
}

OptionsPanel::~OptionsPanel() {
    for (CallbackCheckButton*& option : options_) {
        option = nullptr;
    }
    readFlags_ = nullptr;
    sendToggle_ = nullptr;
}

std::unique_ptr<Button> OptionsPanel::createButtonObject() {
    if (makingOption_) {
        return std::make_unique<CallbackCheckButton>();
    }
    return Popup::createButtonObject();
}

// Null for an index out of range and for an option whose button could not be made.
CallbackCheckButton* OptionsPanel::optionButton(int index) const {
    return index >= 0 && index < kOptionCount ? options_[index] : nullptr;
}

void OptionsPanel::clickOption(int index) {
    if (index < 0 || index >= kOptionCount || options_[index] == nullptr || !options_[index]->isEnabled()) {
        return;
    }
    toggle(index);
    // The flip is provisional and happens even if the request was refused: the next refresh sets
    // the check from the flags word again.
    options_[index]->setChecked(!options_[index]->isChecked());
}

void OptionsPanel::toggle(int index) {
    // Counts only requests the sender accepted. Without a sender nothing happens, and the checks
    // are not touched here.
    if (sendToggle_ && sendToggle_(kOptionBits[index])) {
        ++requests_;
    }
}

void OptionsPanel::refresh() {
    // Without a reader the word is 0, so the options show as checked. For an option on bit 3, a
    // word of 0x08 unchecks it.
    const uint32_t word = readFlags_ ? readFlags_() : 0u;
    for (int i = 0; i < kOptionCount; ++i) {
        if (options_[i] != nullptr) {
            options_[i]->setChecked(((word >> kOptionBits[i]) & 1u) == 0); // a set bit: switched off
        }
    }
}

void OptionsPanel::update(float dt) {
    Popup::update(dt);
    refresh();
}

} // namespace ql
