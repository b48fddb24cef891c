/*
 * Writes the clip parts of several small popups into the popups' clip file, then finds those parts
 * again by name to run the panels and the help part built on them. The game's hooks sit in one
 * shared services object that is read at the moment of use, and an empty hook has a defined
 * fallback. Panel constructors register the parts, build the base popup from an export, then
 * position it and hand out fonts. After that, per-frame updates move the guide through its steps
 * and turn typed text into a submit, with a busy flag held from sending until the server's answer.
 */
#include "ui/SmallPanels.h"

#include "ui/TweenAction.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipInit.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/RowTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Built on first use, so there is no start-up order to respect. It returns a reference, which lets
// setSmallPanelServices swap the contents in place while readers pick up the new hooks on their
// next call.
SmallPanelServices& smallPanelServices() {
    static SmallPanelServices installed;
    return installed;
}

} // namespace

int32_t smallPanelHomeValue(int32_t id) {
    const SmallPanelServices& services = smallPanelServices();
    // The hook is tested before the call because calling an empty std::function throws.
    return services.homeIntValue ? services.homeIntValue(id) : 0;
}

namespace {

// The parts are registered before a panel's clip is made from them.
String smallPanelExport(const char* name) {
    // This runs inside the base-class initialiser of the panels, ahead of their constructor
    // bodies. Registering in a body would come too late, as the base has been given the export
    // name by then.
    registerPopupParts();
    return String(name);
}

// Searches the whole subtree, not just direct children. Null comes back for a null clip, an
// unknown name or an object of another type, so callers need a single null test.
TextField* smallPanelField(MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(name)) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

// Every text field under `clip` without a font gets the first font (the parts are made in code).
void smallPanelFonts(MovieClip& clip) {
    // With no font registered this is null and the fields stay without one; fieldFontShows is
    // written to accept that state. A field that already has a font keeps it, so a second run
    // changes nothing there.
    Font* font = FontManager::firstFont();
    for (int i = 0; i < clip.getNumChildren(); ++i) {
        DisplayObject* child = clip.getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        if (child->isTextField()) {
            auto* field = static_cast<TextField*>(child);
            if (field->getFont() == nullptr && font != nullptr) {
                field->setFont(font);
            }
        } else if (auto* inner = dynamic_cast<MovieClip*>(child)) {
            // Recursion goes through movie clips only; a child of another type is passed over
            // together with whatever it contains.
            smallPanelFonts(*inner);
        }
    }
}


// The clip of the popup's content widget (the content child becomes the widget), else its own clip.
MovieClip* smallPanelContentClip(const Popup& popup) {
    MovieClip* inner = popup.content() != nullptr ? popup.content()->getClip() : nullptr;
    return inner != nullptr ? inner : popup.getClip();
}

// A full-screen panel's clip stands at the centre of the usable screen (its backdrop covers it all).
void smallPanelCentre(Popup& popup) {
    if (MovieClip* clip = popup.getClip()) {
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        // Rounded down to whole units: a usable width of 1025 gives x = 512, not 512.5.
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
    }
}

void smallPanelText(MovieClip* clip, const char* name, const String& text) {
    if (TextField* field = smallPanelField(clip, name)) {
        field->setText(text);
    }
}



} // namespace

String smallPanelKey(const char* key) {
    const String name(key); // localize may hand back the key it was given: it must outlive the copy
    const String* text = localize(name);
    return text != nullptr ? *text : name;
}

void smallPanelSetUp(Popup& popup) {
    centrePopupOfParts(popup);
    if (MovieClip* clip = popup.getClip()) {
        smallPanelFonts(*clip);
    }
}

// Buttons are matched by address, so a header button the panel lacks (null) simply never matches.
// Back and home go through the panel's own handlers, which is how GuidePanel's back press ends in
// its close().
bool routeSmallPanelHeaderButton(Popup& panel, Button& button) {
    if (&button == panel.closeButton()) {
        panel.close();
    } else if (&button == panel.backButton()) {
        panel.onBackButton(button);
    } else if (&button == panel.homeButton()) {
        panel.onHomeButton(button);
    } else {
        return false;
    }
    return true;
}

SmallPanelServices setSmallPanelServices(SmallPanelServices services) {
    // Replaces the whole set and returns the previous one, so a caller can put it back later. A
    // hook left empty in the new set counts as not installed, even if the old set had it.
    return std::exchange(smallPanelServices(), std::move(services));
}

// ---- the parts ----

bool entryHelpShown() {
    const SmallPanelServices& services = smallPanelServices();
    // A missing hook means shown; an installed one decides by its result.
    return !services.helpShown || services.helpShown();
}

// Both members stay null unless their piece was really put in place, so a popup without the slot
// still gets a usable object whose handlesPress returns false. The pointers do not own anything:
// they are valid only as long as the popup's clip keeps the part.
EntryHelpPart::EntryHelpPart(ScalableWidget& popup) {
    MovieClip* owner = popup.getClip();
    if (owner == nullptr) {
        return;
    }
    registerPopupParts();
    std::unique_ptr<MovieClip> part = loadClipInitNamed(String(Popup::kPopupClipFile), String(small_panels::kHelpPartExport));
    // The raw pointer is taken before the move, since `part` is empty afterwards.
    MovieClip* made = part.get();
    if (made == nullptr || !owner->setNamedInstance(small_panels::kHelpSlot, std::move(part))) {
        return; // reported by the loader, or a clip without the slot: no help part
    }
    clip_ = made;
    const bool shown = entryHelpShown();
    clip_->setPosition(0.0f, kBelowCentre);
    clip_->setVisible(shown);
    // The button takes its child's place in the part (the part owns it, as the popup clip owns the part).
    if (DisplayObject* child = clip_->getChildByName(small_panels::kHelpButton)) {
        auto made = std::make_unique<GameButton>();
        GameButton* button = made.get();
        if (std::unique_ptr<DisplayObject> face = clip_->replaceChild(child, std::move(made))) {
            // The old child becomes the button's face. Its own matrix and colour go back to the
            // defaults because the button now stands in its place in the part.
            face->setMatrix(Matrix2x3());
            face->setColorTransform(ColorTransform());
            button->setup(std::move(face));
            button->captureLabelScale();
            button->setListener(&popup);
            button->setLabel(smallPanelKey(small_panels::kHelpLabelKey));
            button->setVisible(shown);
            // Stored last, only once the swap has succeeded; otherwise handlesPress would compare
            // against a button that is not in the part.
            button_ = button;
        }
    }
    if (auto* text = dynamic_cast<TextField*>(clip_->getChildByName(small_panels::kHelpText))) {
        text->setText(smallPanelKey(small_panels::kHelpTextKey));
    }
}

bool EntryHelpPart::handlesPress(const Button& button) const {
    if (button_ == nullptr || &button != button_) {
        return false;
    }
    // The press counts as handled even when no help hook is installed, so the popup does not pass
    // it on.
    openEntryHelp();
    return true;
}

void openEntryHelp() {
    if (const SmallPanelServices& services = smallPanelServices(); services.openHelp) {
        services.openHelp();
    }
}

// The instance names given here are what the panels search for, so renaming one means changing its
// lookup too. A missed name gives a null field or button rather than an error, and that piece of
// the panel then stays inactive.
void addSmallPanelParts(ClipFileWriter& w) {
    // Shapes and fields of their own (ids from 3000); the question's content (34) and its ok button (30)
    // are reused.
    // The entry popups' help part: a button (a face and its label) and a line beside it.
    w.addShape(3061, {{-40, -16, 40, 16, 60, 110, 200, 255}});
    w.addTextField(3062, String(), {-38, -12, 38, 12});
    w.addTimeline(3063, {{3061, "face"}, {3062, "label"}});
    w.addTextField(3064, String(), {-170, 20, 170, 40});
    w.addTimeline(3065, {{3063, small_panels::kHelpButton}, {3064, small_panels::kHelpText}});
    w.addExport(small_panels::kHelpPartExport, 3065);
    w.addShape(3000, {{-150, -16, 150, 16, 236, 230, 214, 255}});
    w.addTextField(3001, String(), {-146, -12, 146, 12});
    w.addTimeline(3002, {{3000, "name_bg"}, {3001, small_panels::kNameField}});
    w.addTimeline(3003, {{34, "content"}, {3002, small_panels::kNameClip}});
    w.addExport(small_panels::kNamePanelExport, 3003);
    // The guide: three steps (a card with a text each), a value line.
    w.addShape(3010, {{-200, -60, 200, 60, 214, 224, 240, 255}});
    w.addTextField(3011, String(), {-190, -20, 190, 20});
    w.addTimeline(3012, {{3010, "step_bg"}, {3011, "step_text"}});
    w.addTextField(3013, String(), {-300, -200, 0, -170});
    w.addTextField(3014, String(), {20, -200, 300, -170});
    w.addTextField(3015, String(), {-40, -240, 40, -210});
    // One step timeline is placed three times under different names. GuideStepController counts
    // upwards from step_0 until a name is missing, so another guide step needs just the next
    // number here.
    w.addTimeline(3016, {{3013, "title"}, {3014, "message"}, {3015, small_panels::kGuidePopField},
                         {3012, "step_0"}, {3012, "step_1"}, {3012, "step_2"}});
    // The wrapper gives the panel a content child. smallPanelContentClip then returns that inner
    // clip, and the title, steps and count field are looked up in it.
    w.addTimeline(3017, {{3016, "content_small"}});
    w.addExport(small_panels::kGuidePanelExport, 3017);
    // The entry's pieces: its background and touch area, its field and a small button face.
    w.addShape(3020, {{-150, -30, 150, 0, 255, 255, 255, 255}});
    w.addShape(3021, {{-20, -14, 20, 14, 60, 110, 200, 255}});
    w.addTextField(3022, String(), {-146, -30, 146, 0});
    w.addTimeline(3027, {{3021, "face"}});
    w.addTimeline(3029, {{3020, "entry_area"}});
    // The full-screen entry: the entry and its touch area, a result line, clear, refresh and ok buttons.
    w.addTextField(3040, String(), {-170, 40, 170, 64});
    w.addTextField(3041, String(), {-200, -200, 200, -170});
    w.addTextField(3042, String(), {-200, -160, 200, -130});
    // The clear and refresh buttons share one face, 3027. The button names match the
    // createGameButton calls in EntryPanel's constructor.
    w.addTimeline(3043, {{3041, "title"}, {3042, "message"}, {3029, "entry_btn"}, {3022, "entry_text"},
                         {3040, "result_text"}, {3027, "clear_btn"}, {3027, "refresh_btn"}, {30, "ok_btn"}});
    w.addTimeline(3044, {{3043, "content_small"}});
    w.addExport(small_panels::kEntryPanelExport, 3044);
    // The cost target's progress popup: the row's clip placeholder, an info part with a badge, the
    // progress bar (its fill grows from the left) with its text.
    w.addShape(3050, {{-40, -40, 40, 40, 200, 200, 210, 255}});
    w.addShape(3051, {{-6, -6, 6, 6, 230, 180, 60, 255}});
    w.addShape(3052, {{0, 0, 300, 16, 80, 96, 140, 255}});
    // The left edge lies at x = 0, so scaling the fill horizontally leaves that edge in place: at
    // scale 0.5 it covers 0 to 150 of the 300 units.
    w.addShape(3053, {{0, 0, 300, 16, 90, 200, 110, 255}});
    w.addTextField(3054, String(), {0, -2, 300, 18});
    w.addTimeline(3055, {{3051, "badge"}});
    w.addTimeline(3056, {{3052, "bar_back"}, {3053, "bar_fill"}, {3054, "bar_text"}});
    w.addShape(3058, {{-60, -16, 60, 16, 60, 160, 90, 255}});
    w.addTextField(3059, String(), {-56, -12, 56, 12});
    w.addTimeline(3060, {{3058, "face"}, {3059, "label"}});
    // Written after 3058 to 3060 although its id is lower, because it places the button timeline
    // 3060. The same timeline serves for both send_btn and done_btn.
    w.addTimeline(3057, {{34, "content"}, {3050, "item_place"}, {3055, "item_info"}, {3056, "progress_bar"},
                         {3060, "send_btn"}, {3060, "done_btn"}});
    w.addExport("selected_item_popup", 3057);
}

// ---- the validator ----

String EntryValidator::trimmed(const String& text) {
    // The copy ends at the first zero byte, so no zero can be inside it and both loops below cut
    // the same set, bytes 1 to 32. For example, a space, a tab, "ab" and a newline become "ab".
    const std::string bytes(text.c_str());
    size_t start = 0;
    size_t end = bytes.size();
    // The unsigned cast matters: where char is signed, the bytes of a multi-byte UTF-8 character
    // are negative, would pass the test as small values and be cut off.
    while (start < end && static_cast<unsigned char>(bytes[start]) >= 1 && static_cast<unsigned char>(bytes[start]) <= 32) {
        ++start;
    }
    // Bounded by `start`, so a text of nothing but blanks ends with start equal to end and gives
    // an empty string.
    while (end > start && static_cast<unsigned char>(bytes[end - 1]) < 33) {
        --end;
    }
    return String(bytes.substr(start, end - start).c_str());
}

bool EntryValidator::isValid(const String& text) const {
    const String cut = trimmed(text);
    // Tested before the missing check, so a blank entry is refused without a log line. This
    // matters because EntryPanel validates again on each update that stays open.
    if (cut.isEmpty()) {
        return false;
    }
    if (!check) {
        debugLog(small_panels::kMissingValidator);
        return false;
    }
    return check(cut);
}

bool fieldFontShows(TextField* field, const String& text) {
    if (field == nullptr) {
        return false;
    }
    // A field without any font (a client that registered none) draws no text at all: there is nothing
    // to test the text against, and refusing it would leave the entry unusable.
    const Font* font = field->getFont();
    return font == nullptr || font->canDisplay(text);
}

std::function<bool(const String&)> fontShowsText(TextField* field) {
    // The returned function holds the bare field pointer, so it must not be called after the field
    // is gone. Made from a null field, it refuses every text.
    return [field](const String& text) { return fieldFontShows(field, text); };
}

// ---- kind 88 ----

NamePanel::NamePanel() : Popup(small_panels::kNamePanelKind, smallPanelExport(small_panels::kNamePanelExport)) {
    smallPanelSetUp(*this);
    setTitle(String(small_panels::kNameTitleKey));
    showHeader();
}

TextField* NamePanel::nameField() const {
    MovieClip* clip = getClip();
    MovieClip* nameClip = clip != nullptr ? clip->findMovieClip(small_panels::kNameClip) : nullptr;
    return smallPanelField(nameClip, small_panels::kNameField);
}

void NamePanel::onButtonPressed(Button& button) {
    if (!routeSmallPanelHeaderButton(*this, button)) {
        Popup::onButtonPressed(button);
    }
}

void NamePanel::showName(const String& text) {
    TextField* field = nameField();
    if (field == nullptr) {
        return;
    }
    // The length limits are inclusive: 40 characters pass, 41 do not. The markers are matched as
    // openings anywhere in the text, so "Tom<3" passes while "Tom<cat" is replaced because it
    // contains "<c".
    const int characters = text.getCharacterCount();
    bool showable = characters >= 1 && characters <= small_panels::kNameMaxCharacters;
    for (const char* marker : small_panels::kNameMarkers) {
        showable = showable && !text.contains(marker);
    }
    showable = showable && fieldFontShows(field, text);
    field->setText(showable ? text : smallPanelKey(small_panels::kNameHiddenKey));
}

// ---- the guide's steps ----

GuideStepController::GuideStepController(MovieClip* where) {
    // Stops at the first missing number: with step_0 and step_2 but no step_1, just one step is
    // found. A null clip gives no steps, and start() then leaves the controller at rest. The steps
    // are borrowed from the clip, which must outlive this object.
    for (int i = 0; where != nullptr; ++i) {
        DisplayObject* step = where->getChildByName(String::format(small_panels::kGuideStepFormat, i).c_str());
        if (step == nullptr) {
            break;
        }
        steps_.push_back(step);
    }
    // One place for each of the slots 0 to 2 that GuidePanel forwards; takeValue ignores a slot
    // outside this range.
    values_.assign(3, 0);
}

void GuideStepController::show(int index) {
    // An index out of range becomes -1, the resting state: showCurrent then hides all steps, and
    // currentStepDone stays false.
    current_ = index >= 0 && index < stepCount() ? index : -1;
    showCurrent();
    // The time and the advance request belong to the step being left. Kept, they would complete
    // the new step at once.
    elapsed_ = 0.0f;
    advance_ = false;
}

void GuideStepController::showCurrent() {
    for (int i = 0; i < stepCount(); ++i) {
        steps_[static_cast<size_t>(i)]->setVisible(i == current_);
    }
}

void GuideStepController::start() { show(0); }

void GuideStepController::update(float dt) {
    if (current_ >= 0) {
        // A negative dt counts as zero, so the step's time never runs backwards.
        elapsed_ += std::max(0.0f, dt);
    }
}

void GuideStepController::refresh(int requests) {
    // Requests are counted even at rest, when there is no step to restart.
    refreshes_ += requests;
    if (current_ >= 0) {
        show(current_); // the step again from its start
    }
}

void GuideStepController::takeValue(int slot, int value) {
    if (slot < 0 || slot >= static_cast<int>(values_.size())) {
        return;
    }
    values_[static_cast<size_t>(slot)] = value;
    if (slot == 0 && value > 0) {
        // Only a flag: the step changes later, when GuidePanel::update sees currentStepDone.
        // Several positive values before that update therefore move on by one step, and a later
        // zero or negative value does not withdraw the request.
        advance_ = true;
    }
}

void GuideStepController::endCurrentStep() {
    if (current_ >= 0) {
        // With three steps the order is 0, 1, 2 and then -1, after which no step is visible until
        // start() is called again.
        show(current_ + 1 < stepCount() ? current_ + 1 : -1);
    }
}

// ---- kind 6 ----

GuidePanel::GuidePanel()
    : Popup(small_panels::kGuidePanelKind, smallPanelExport(small_panels::kGuidePanelExport),
            PanelLook{true, false, {}, {}, {}}),
      steps_(smallPanelContentClip(*this)) {
    // By now steps_ has already collected its steps, which works because the base popup and its
    // clip are complete before members are initialised. The set-up centres the panel across the
    // width and the next call then sets both coordinates, so the two must stay in this order.
    smallPanelSetUp(*this);
    smallPanelCentre(*this);
    showHeader();
    if (MovieClip* clip = smallPanelContentClip(*this)) {
        fillTitleAndValue(*clip, String(small_panels::kGuideTitleKey), String(small_panels::kGuideValueKey),
                          String::format("%d", steps_.stepCount()));
    }
    if (Button* back = backButton()) {
        back->setVisible(true);
    }
    steps_.start();
}

void GuidePanel::update(float dt) {
    Popup::update(dt);
    // A single request in a frame is just cleared below; two or more restart the current step.
    // This comes before the timing, so a restarted step begins at zero and then receives this
    // frame's dt.
    if (refreshRequests_ > 1) {
        steps_.refresh(refreshRequests_);
    }
    refreshRequests_ = 0;
    steps_.update(dt);
    // At most one step ends per update. A long frame of 10 seconds finishes the current 3-second
    // step, and the next one starts from zero instead of being skipped.
    if (steps_.currentStepDone()) {
        steps_.endCurrentStep();
    }
    pop_.step(dt);
}

void GuidePanel::onButtonPressed(Button& button) {
    if (!routeSmallPanelHeaderButton(*this, button)) {
        Popup::onButtonPressed(button);
    }
}

void GuidePanel::onBackButton(Button&) { close(); }

bool GuidePanel::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = getPopupManager()) {
        popups->refreshHomeAndTopPopup(); // the home screen first, then this panel
    }
    return Popup::onTouchBegin(event);
}

void GuidePanel::popHeaderCount() {
    // The count goes up before the field is looked up, so headerCountCalls is right even for a
    // clip without the count field.
    if (++popCalls_ == 1) {
        refresh();
    }
    TextField* field = smallPanelField(smallPanelContentClip(*this), small_panels::kGuidePopField);
    if (field == nullptr) {
        return;
    }
    field->setText(String::format("%d", popCalls_));
    // Matches the first tween's starting scale, so the field is already small before the next
    // update moves it.
    field->setScale(0.5f);
    // A fresh sequence drops a pop that is still running; otherwise a quick second call would add
    // its tweens behind the old ones.
    pop_ = ActionSequence();
    const auto scale = static_cast<int32_t>(TweenProperty::kScale);
    // The two tweens meet at 1.2, so there is no jump between them, and the pop lasts 0.6 s in
    // all. They move only through pop_.step in update.
    pop_.add(std::make_unique<TweenAction>(scale, 0.4f, field, 0.5f, 1.2f, false, tween_easing::kLinear,
                                           tween_easing::kIn));
    pop_.add(std::make_unique<TweenAction>(scale, 0.2f, field, 1.2f, 1.0f, false, tween_easing::kLinear,
                                           tween_easing::kIn));
}

// ---- kind 54 ----

EntryPanel::EntryPanel()
    : Popup(small_panels::kEntryPanelKind, smallPanelExport(small_panels::kEntryPanelExport),
            PanelLook{true, false, {}, {}, {}}) {
    smallPanelSetUp(*this);
    smallPanelCentre(*this);
    showHeader();
    if (Button* back = backButton()) {
        back->setVisible(false);
    }
    const SmallPanelServices& services = smallPanelServices();
    // The baseline for two later decisions: update closes the panel when the model moves away from
    // this value, and submit closes it when the entry still equals it.
    remembered_ = services.modelText ? services.modelText() : String();
    MovieClip* holder = content() != nullptr ? content()->getClip() : nullptr;
    if (holder == nullptr) {
        // Leaves the input and the buttons null. The methods below test for that, so the panel
        // still opens and closes but cannot submit.
        return;
    }
    smallPanelText(holder, "title", smallPanelKey(small_panels::kEntryPanelTitleKey));
    if (TextField* field = smallPanelField(holder, "entry_text")) {
        input_ = createPopupTextInput(field, this);
        input_->setMaxTextLength(small_panels::kEntryPanelMaxLength);
        input_->blockEmoji();
        input_->addStoredCharacters();
        input_->setText(remembered_);
        // Set only together with the input. The check shares the field's lifetime, and both belong
        // to this panel.
        validator_.check = fontShowsText(field);
    }
    ScalableWidget* content = this->content();
    if (content == nullptr) {
        return;
    }
    touch_ = content->createGameButton("entry_btn", 0);
    if (touch_ != nullptr) {
        touch_->setListener(this);
    }
    clear_ = content->createGameButton("clear_btn", 0);
    refresh_ = content->createGameButton("refresh_btn", 0);
    ok_ = content->createGameButton("ok_btn", 0);
    for (GameButton* b : {clear_, refresh_, ok_}) {
        if (b != nullptr) {
            b->setListener(this);
        }
    }
    if (ok_ != nullptr) {
        ok_->setLabel(smallPanelKey(small_panels::kEntryPanelOkKey), true);
    }
    fillEmptyInput();
    refreshSubmit();
}

TextField* EntryPanel::resultField() const { return smallPanelField(smallPanelContentClip(*this), "result_text"); }

void EntryPanel::fillEmptyInput() {
    if (input_ == nullptr || !input_->text().isEmpty()) {
        return;
    }
    placeholderShown_ = true;
    input_->setAutoFit(true);
    input_->setPlaceholder(smallPanelKey(small_panels::kEntryPanelPlaceholderKey));
}

void EntryPanel::refreshSubmit() {
    if (ok_ == nullptr) {
        return;
    }
    // The input is tested first because the validator needs its text. While busy_ is set OK stays
    // disabled however valid the text is, which prevents a second send before the answer. Since
    // update calls this, OK follows the typing without a change callback.
    const bool enabled = input_ != nullptr && validator_.isValid(input_->text()) && !busy_;
    ok_->setEnabled(enabled);
    if (MovieClip* look = ok_->getOwnerClip()) {
        // Frame 0 is the enabled look and frame 1 the disabled one.
        look->gotoAndStop(enabled ? 0 : 1);
    }
}

void EntryPanel::onButtonPressed(Button& button) {
    if (&button == clear_) {
        if (clearLocked_) {
            return;
        }
        if (TextField* result = resultField()) {
            result->setText(String());
        }
        if (input_ != nullptr && !input_->isShown()) {
            if (placeholderShown_) {
                placeholderShown_ = false;
                input_->setText(String());
            }
            input_->setActive(true);
        }
        refreshSubmit();
    } else if (&button == refresh_) {
        // In this panel markForRefresh sets the pending submit, so this press leads to submit() in
        // the next update, whereas OK submits at once.
        markForRefresh();
    } else if (&button == touch_) {
        if (input_ != nullptr && !input_->isShown()) {
            input_->setActive(true);
        }
    } else if (&button == ok_) {
        submit();
    } else if (&button == backButton()) {
        close();
    } else {
        Popup::onButtonPressed(button);
    }
}

void EntryPanel::onBackButton(Button&) { close(); }

void EntryPanel::onServerValue(int64_t value, const String& text) {
    if (TextField* result = resultField()) {
        // The cast makes the argument match %lld on platforms where int64_t is a plain long.
        result->setText(text.isEmpty() ? String::format("%lld", static_cast<long long>(value)) : text);
    }
    // Must be cleared before refreshSubmit, which would otherwise keep OK disabled.
    busy_ = false;
    refreshSubmit();
}

void EntryPanel::update(float dt) {
    Popup::update(dt);
    if (!keyboardOpened_ && input_ != nullptr) {
        // Set before the call and never reset, so a player who dismisses the keyboard does not get
        // it back on the next frame.
        keyboardOpened_ = true;
        input_->setActive(true);
    }
    const SmallPanelServices& services = smallPanelServices();
    const String now = services.modelText ? services.modelText() : String();
    // An empty model value is ignored, so a missing hook or a value not yet present does not close
    // the panel. Opened on "A", it closes when the model reads "B"; opened on an empty value, it
    // closes at the first non-empty one. The return skips a pending submit, which would send text
    // for a value already replaced.
    if (!isClosing() && !isClosed() && !now.isEmpty() && !(now == remembered_)) {
        close(); // the value changed elsewhere: what this panel edits is gone
        return;
    }
    if (submitPending_) {
        submit();
    }
    refreshSubmit();
}

void EntryPanel::submit() {
    // Cleared first, so a refused submit is not repeated on each following frame.
    submitPending_ = false;
    // Brings OK up to date with the text as it is now; the test below would otherwise use the
    // state of the last refresh.
    refreshSubmit();
    if (input_ == nullptr || ok_ == nullptr || !ok_->isEnabled()) {
        return;
    }
    input_->setActive(false);
    kept_ = input_->text();
    // Outer blanks do not count as a change: with "ab" remembered, " ab " closes the panel without
    // sending. A changed text is sent as typed, blanks included, because trimming serves just for
    // the comparison and the validator.
    if (!remembered_.isEmpty() && EntryValidator::trimmed(kept_) == EntryValidator::trimmed(remembered_)) {
        close(); // nothing to change
        return;
    }
    // Raised before the hook runs, so an answer arriving during the call can clear it. Raised
    // afterwards, it would overwrite that and leave OK disabled.
    busy_ = true;
    const SmallPanelServices& services = smallPanelServices();
    if (!services.sendEntry || !services.sendEntry(kept_)) {
        busy_ = false; // not sent: the player may try again
        if (TextField* result = resultField()) {
            result->setText(String("-"));
        }
    }
    // After a successful send this greys out OK until onServerValue; after a failed one it enables
    // OK again if the text is still valid.
    refreshSubmit();
}

} // namespace ql
