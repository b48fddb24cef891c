/*
 * Lets the player pick a game mode, one of that mode's templates and a name, then asks the server
 * to create the map. A mode choice runs down a chain: selectMode() rebuilds the template list,
 * showMode() writes the name, and showTemplate() and showRowIcon() update the icon. The
 * constructor only gathers the modes; showing one takes a call to selectMode() or stepMode().
 * update() runs each frame and keeps the arrows, the name's length limit, the Create button and
 * the preview up to date. Once create() has sent its request, `busy` holds back another.
 */
#include "battle_view/mapedit/NewMapPopup.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipSlot.h"
#include "text/Font.h"
#include "ui/InputField.h"
#include "ui/TextField.h"
#include "ui/Matrix2x3.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"

namespace ql {

// Wraps in both directions: with n = 4, index 4 gives 0 and -1 gives 3, as the remainder of a
// negative number is negative in C++. An n of zero or less returns i unchanged, which also avoids
// dividing by zero.
int32_t wrapIndex(int32_t i, int32_t n) {
    if (n <= 0) {
        return i;
    }
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
}

// Keeps the table's row order, on which the template arrows then step. Modes are compared by
// address, so `mode` has to be the table's own row and not a copy.
std::vector<const Table54Data*> templatesForMode(const Table48Data* mode) {
    std::vector<const Table54Data*> out;
    const DataTable* table = DataTables::getTable(54);
    if (mode == nullptr || table == nullptr) {
        return out;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table54Data*>(table->rowAt(i));
        // Only rows with this flag set are offered.
        if (row == nullptr || !row->flag1Inverted) {
            continue;
        }
        for (int k = 0; k < row->linkedTable48Rows.count(); ++k) {
            if (row->linkedTable48Rows.rowAt(k) == mode) {
                out.push_back(row);
                // Stopping at the first match lists a row once even if it links the mode twice.
                break;
            }
        }
    }
    return out;
}

namespace {

// The built-in face: a back, the mode panel holding the icon frame, which holds the icon placeholder.
std::shared_ptr<ClipFile> makeNewMapPopupFace() {
    // The ids tie the parts together: each timeline lists its children by id, with the names the
    // lookups use later. Timeline 14, the button face, is placed several times under different
    // names, so a change to it shows on all those buttons. Timeline 12 is the root that gets
    // exported.
    ClipFileWriter w;
    w.addShape(1, {{-200, -140, 200, 140, 40, 46, 64, 255}});
    w.addShape(2, {{-70, -50, 70, 50, 60, 70, 96, 255}});
    w.addShape(3, {{-40, -40, 40, 40, 200, 200, 200, 255}}); // the placeholder
    w.addTimeline(10, {{3, new_map::kIconPlaceholder}});
    w.addTextField(7, String(), {-70, -70, 70, -52});
    w.addTimeline(11, {{2, "frame_back"}, {10, new_map::kIconFrame}, {7, new_map::kModeNameField}});
    w.addTextField(8, String(), {-120, 62, 120, 86});
    w.addTextField(9, String(), {-120, -120, 120, -100}); // the name's preview
    w.addShape(15, {{-120, 86, 120, 88, 120, 140, 220, 255}});
    w.addTextField(19, String(), {-120, 88, 120, 100}); // the entry's second placeholder
    w.addTimeline(16, {{15, "hint_line"}, {19, new_map::kHintText}});
    // The title, and the info part's three lines down the right of the popup.
    w.addTextField(20, String(), {-140, -138, 140, -122});
    w.addTextField(21, String(), {0, 0, 70, 40});
    w.addTextField(22, String(), {0, 44, 70, 60});
    w.addTextField(23, String(), {0, 64, 70, 80});
    w.addTimeline(24, {{21, new_map::kInfoText}, {22, new_map::kInfoLimit}, {23, new_map::kInfoModes}});
    w.addShape(17, {{-120, 62, 120, 86, 255, 255, 255, 40}});
    w.addTimeline(18, {{17, "area"}});
    w.addShape(4, {{-120, 90, 120, 120, 180, 60, 60, 255}});
    w.addTimeline(13, {{4, "marker_back"}});
    w.addShape(5, {{0, 0, 80, 36, 52, 60, 84, 255}}); // a button's plate
    w.addTextField(6, String(), {4, 6, 76, 30});
    w.addTimeline(14, {{5, "plate"}, {6, "label"}});
    w.addTimeline(12, {{1, "back"},
                       {11, new_map::kModePanel},
                       {13, new_map::kNoTemplateMarker},
                       {18, new_map::kNameArea},
                       {8, new_map::kNameField},
                       {9, new_map::kPreviewField},
                       {16, new_map::kEntryHint},
                       {14, new_map::kPreviousModeName},
                       {14, new_map::kNextModeName},
                       {14, new_map::kPreviousTemplateName},
                       {14, new_map::kNextTemplateName},
                       {14, new_map::kCreateName},
                       {20, Panel::kTitleField},
                       {24, new_map::kInfoPart},
                       {14, new_map::kDismissName},
                       {14, new_map::kHelpName}});
    w.addExport(new_map::kExport, 12);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(new_map::kClipFile)));
}

// Accepts a null parent, so lookups can be nested, and treats a child that is not a movie clip as
// missing.
MovieClip* popupChildClip(MovieClip* parent, const char* name) {
    DisplayObject* child = parent != nullptr ? parent->getChildByName(name) : nullptr;
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

// A game button in place of the clip's named child, showing that child, at (x, y); null, reported, when
// the clip has no such child.
GameButton* adoptPopupButton(MovieClip* clip, const char* childName, IButtonListener* listener, const char* label,
                             float x, float y) {
    DisplayObject* child = clip != nullptr ? clip->getChildByName(childName) : nullptr;
    // A missing part is reported and costs only its own button; the popup is still built.
    if (child == nullptr || !clip->isInstance(child)) {
        reportError(String::format("the new map popup has no %s", childName));
        return nullptr;
    }
    GameButton* raw = replaceChildWithGameButton(*clip, child, childName);
    if (raw == nullptr) {
        return nullptr;
    }
    raw->setListener(listener);
    raw->setPosition(x, y);
    raw->setLabel(String(label));
    return raw;
}

// The built-in clip file's name, the file registered (again) for the popup about to be made.
String newMapPopupClipFile() {
    // Made on the first call and shared by later popups; only the registration is repeated.
    static const std::shared_ptr<ClipFile> face = makeNewMapPopupFace();
    registerBuiltInClipFile(String(new_map::kClipFile), face);
    return String(new_map::kClipFile);
}

} // namespace

// The clip file is registered while the base class's arguments are evaluated, so it is in place
// before Popup's constructor runs.
NewMapPopup::NewMapPopup()
    : Popup(new_map::kKind, newMapPopupClipFile(), String(new_map::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    // The mode's arrows beside its panel, the template's below them, create at the bottom.
    const struct {
        Button which;
        const char* name;
        const char* label;
        float x, y;
    } buttons[] = {
        {Button::PreviousMode, new_map::kPreviousModeName, "<", -190.0f, -18.0f},
        {Button::NextMode, new_map::kNextModeName, ">", 110.0f, -18.0f},
        {Button::PreviousTemplate, new_map::kPreviousTemplateName, "<", -190.0f, 40.0f},
        {Button::NextTemplate, new_map::kNextTemplateName, ">", 110.0f, 40.0f},
        {Button::Create, new_map::kCreateName, "Create", -40.0f, 94.0f},
    };
    if (clip != nullptr) {
        for (const auto& b : buttons) {
            // The enum value is the index into buttons_, which onButtonPressed() turns back into a
            // button. A failed adoption leaves null there, so users of a slot have to check it.
            buttons_[static_cast<size_t>(b.which)] = adoptPopupButton(clip, b.name, this, b.label, b.x, b.y);
        }
    }
    if (clip != nullptr) {
        // The title, the labelled closing button top right and the help button top left (both at half a
        // button's size, beside the title and above the preview), and the info part.
        setTitle(String(new_map::kTitleKey));
        if ((dismiss_ = addLabelledButton(new_map::kDismissName, String(new_map::kDismissKey))) != nullptr) {
            dismiss_->setPosition(152.0f, -138.0f);
            dismiss_->setScale(0.5f);
        }
        help_ = addButtonWithCallback(new_map::kHelpName, [] { openEntryHelp(); });
        if (help_ != nullptr) {
            help_->setPosition(-196.0f, -138.0f);
            help_->setScale(0.5f);
            help_->setText(String("?"));
        }
        if (MovieClip* info = infoPart()) {
            info->setPosition(122.0f, -100.0f);
            if (TextField* line = info->findTextField(new_map::kInfoText)) {
                line->setText(localizedTextOr(new_map::kInfoKey, new_map::kInfoFallback));
                line->fitText();
            }
            if (TextField* limit = info->findTextField(new_map::kInfoLimit)) {
                limit->setText(String::format("%d", small_panels::kMapNameMaxLength));
            }
        }
        if (MovieClip* hintPart = popupChildClip(clip, new_map::kEntryHint)) {
            if (TextField* hint = hintPart->findTextField(new_map::kHintText)) {
                hint->setText(localizedTextOr(new_map::kHintKey, new_map::kHintFallback));
            }
        }
    }
    if (clip != nullptr) {
        if (TextField* field = clip->findTextField(new_map::kNameField)) {
            // The box width is read once here; update() compares the typed text with it to stop
            // the name from outgrowing its box.
            nameBoxWidth_ = field->getBox().right - field->getBox().left;
            std::unique_ptr<PanelInputField> input = createPopupTextInput(field, this);
            input->setMaxTextLength(small_panels::kMapNameMaxLength);
            input->blockEmoji();
            input->addStoredCharacters();
            input->setPlaceholder(localizedTextOr(new_map::kNamePlaceholderKey, new_map::kNamePlaceholderText));
            validator_.check = fontShowsText(field);
            nameInput_ = std::move(input);
        }
    }
    if ((nameArea_ = createGameButton(new_map::kNameArea, 0)) != nullptr) {
        // The lock is read at each press, not when the popup is built, so a change while the popup
        // is open takes effect.
        nameArea_->setOnClick([this] {
            if (nameInput_ != nullptr && smallPanelHomeValue(small_panels::kHomeEntryLockValue) != 1) {
                nameInput_->setActive(true);
            }
        });
    }
    if (const DataTable* table = DataTables::getTable(48)) {
        for (int i = 0; i < table->rowCount(); ++i) {
            // Missing rows are left out, so modeIndex counts positions in `modes` and need not
            // match the table's row numbers.
            if (const auto* row = static_cast<const Table48Data*>(table->rowAt(i))) {
                modes.push_back(row);
            }
        }
    }
    // Filled in apart from the other info lines because the count is known only after the modes
    // have been gathered.
    if (MovieClip* info = infoPart()) {
        if (TextField* count = info->findTextField(new_map::kInfoModes)) {
            count->setText(String::format("%d", static_cast<int>(modes.size())));
        }
    }
    // Gives Create its proper state before the first frame is shown.
    refreshNow();
}

String NewMapPopup::typedName() const { return nameInput_ != nullptr ? nameInput_->text() : String(); }

NewMapPopup::~NewMapPopup() {
    // The icon is shown inside the clip but owned by the popup, so it leaves the display list
    // before its owner deletes it.
    if (icon_ != nullptr) {
        icon_->removeFromParent();
    }
}

// Any index outside the list, -1 included, gives null, so callers test the result and not the
// index.
const Table48Data* NewMapPopup::mode() const {
    return modeIndex >= 0 && modeIndex < static_cast<int32_t>(modes.size()) ? modes[static_cast<size_t>(modeIndex)]
                                                                            : nullptr;
}

const Table54Data* NewMapPopup::chosenTemplate() const {
    return templateIndex >= 0 && templateIndex < static_cast<int32_t>(templates.size())
               ? templates[static_cast<size_t>(templateIndex)]
               : nullptr;
}

// Any index is allowed and wraps round. The chosen template is kept when the new mode offers it
// too: one at index 2 before may now stand at index 0 and stays selected. Otherwise the first is
// taken.
void NewMapPopup::selectMode(int32_t i) {
    if (modes.empty()) {
        // An empty list is reported but not left early: the index becomes -1, the templates are
        // emptied and the display is brought in line.
        ++errorsReported;
        reportError("", true); // no game modes to choose from
    }
    // Has to be read before `templates` is replaced, as the old index means nothing in the new
    // list.
    const Table54Data* before = chosenTemplate();
    modeIndex = modes.empty() ? -1 : wrapIndex(i, static_cast<int32_t>(modes.size()));
    templates = templatesForMode(mode());
    const auto kept = std::find(templates.begin(), templates.end(), before);
    // With no templates the index is 0 on an empty list, for which chosenTemplate() returns null.
    templateIndex = before != nullptr && kept != templates.end() ? static_cast<int32_t>(kept - templates.begin()) : 0;
    showMode();
}

MovieClip* NewMapPopup::infoPart() const { return popupChildClip(getClip(), new_map::kInfoPart); }

DisplayObject* NewMapPopup::noTemplateMarker() const {
    return getClip() != nullptr ? getClip()->getChildByName(new_map::kNoTemplateMarker) : nullptr;
}

void NewMapPopup::showMode() {
    DisplayObject* marker = noTemplateMarker();
    MovieClip* panel = popupChildClip(getClip(), new_map::kModePanel);
    TextField* modeName = panel != nullptr ? panel->findTextField(new_map::kModeNameField) : nullptr;
    if (marker != nullptr) {
        marker->setVisible(modeIndex < 0 || templateIndex < 0);
    }
    if (modeName != nullptr) {
        const Table48Data* m = mode();
        String text;
        if (m != nullptr) {
            // The row's text key, localized; a table without text keys names the mode by its row.
            const String key = m->getTextKey().isEmpty() ? m->getName() : m->getTextKey();
            const String* localized = localize(key);
            // A key without a translation is shown as it is.
            text = localized != nullptr ? *localized : key;
        }
        modeName->setText(text);
    }
    if (modeIndex < 0 && icon_ != nullptr) {
        icon_->setVisible(false);
    }
    showTemplate();
}

void NewMapPopup::showTemplate() {
    // With no mode chosen there is no template either: the missing entry is reported all the same.
    const Table54Data* templ = modeIndex >= 0 ? chosenTemplate() : nullptr;
    // Runs before the visibility is set, because it may be the call that creates the icon. For a
    // null template it keeps the old row, and the icon is hidden below instead.
    showRowIcon(templ); // a missing template is reported there
    if (icon_ != nullptr) {
        icon_->setVisible(templ != nullptr);
    }
}

// The slot is made with the first row that can be shown and then reused; later rows are only
// swapped in. iconLoads counts the creation and each swap, while showing the same row again loads
// nothing.
void NewMapPopup::showRowIcon(const GameData* row) {
    if (row == nullptr) {
        ++errorsReported;
        reportError(new_map::kNoIconRowText, true);
        return;
    }
    if (icon_ == nullptr) {
        MovieClip* frame = popupChildClip(popupChildClip(getClip(), new_map::kModePanel), new_map::kIconFrame);
        // If the frame or its placeholder is absent the icon stays null, and the next call tries
        // again.
        if (frame != nullptr && frame->getChildByName(new_map::kIconPlaceholder) != nullptr) {
            icon_ = std::make_unique<ClipSlot>(row);
            ++iconLoads;
            icon_->placeAtPlaceholder(frame, String(new_map::kIconPlaceholder), new_map::kIconFitMode,
                                      new_map::kIconAlign);
            icon_->setInteractive(false);
            // Hidden only after the slot has been placed by it.
            frame->setChildVisible(new_map::kIconPlaceholder, false);
        }
    } else if (row != iconRow_) {
        icon_->setDataRow(row);
        ++iconLoads;
    }
    iconRow_ = row;
}

// Does nothing without a mode or templates; otherwise the index wraps, so 3 of three templates is
// the first again.
void NewMapPopup::selectTemplate(int32_t i) {
    if (modeIndex < 0 || templates.empty()) {
        return;
    }
    templateIndex = wrapIndex(i, static_cast<int32_t>(templates.size()));
    showTemplate();
}

namespace {

// Here -1 stands for nothing chosen. A step of 1 then gives 0, the first entry, and a step of -1
// stays at -1, which wrapIndex() turns into the last.
int32_t newMapStepped(int32_t current, int32_t step) {
    if (current == -1) {
        return step > 0 ? step - 1 : step;
    }
    return current + step;
}

} // namespace

// A step of zero is reported, yet the selection still runs: from index 3 it selects 3 again, which
// refreshes the display.
void NewMapPopup::stepMode(int32_t step) {
    if (step == 0) {
        ++errorsReported;
        reportError("", true);
    }
    selectMode(newMapStepped(modeIndex, step));
}

void NewMapPopup::stepTemplate(int32_t step) {
    if (step == 0) {
        ++errorsReported;
        reportError("", true);
    }
    selectTemplate(newMapStepped(templateIndex, step));
}

void NewMapPopup::showText(const char* key, const char* fallback) {
    // Kept even when there is no popup manager to show it.
    lastFloatingText = localizedTextOr(key, fallback);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(lastFloatingText, PopupManager::kWhite, 0.0f);
    }
}

void NewMapPopup::onButton(int32_t id) {
    // Going back from nothing chosen must stay at -1 to wrap to the last entry. Index 0 also gives
    // -1, so with five modes both lead to index 4.
    const auto down = [](int32_t index) { return index == -1 ? -1 : index - 1; };
    switch (id) {
    case new_map::kCreateButtonId: create(); break;
    case new_map::kNextTemplateButtonId: selectTemplate(templateIndex + 1); break;
    case new_map::kPreviousTemplateButtonId: selectTemplate(down(templateIndex)); break;
    case new_map::kNextModeButtonId: selectMode(modeIndex + 1); break;
    case new_map::kPreviousModeButtonId: selectMode(down(modeIndex)); break;
    default: break;
    }
}

// Handles the buttons held in buttons_; the others, such as the closing and help buttons, go to
// the base class.
void NewMapPopup::onButtonPressed(ql::Button& pressed) {
    const auto it = std::find(buttons_.begin(), buttons_.end(), &pressed);
    if (it == buttons_.end() || *it == nullptr) {
        Popup::onButtonPressed(pressed);
        return;
    }
    ++buttonPresses;
    switch (static_cast<Button>(it - buttons_.begin())) {
    case Button::PreviousMode: onButton(new_map::kPreviousModeButtonId); break;
    case Button::NextMode: onButton(new_map::kNextModeButtonId); break;
    case Button::PreviousTemplate: onButton(new_map::kPreviousTemplateButtonId); break;
    case Button::NextTemplate: onButton(new_map::kNextTemplateButtonId); break;
    case Button::Create: onButton(new_map::kCreateButtonId); break;
    case Button::Count: break;
    }
}

TextField* NewMapPopup::preview() const {
    return getClip() != nullptr ? getClip()->findTextField(new_map::kPreviewField) : nullptr;
}

// Starts from the name's validity, and each later condition can only switch the button off, so
// their order does not matter.
void NewMapPopup::refreshCreate() {
    bool enabled = validator_.isValid(typedName());
    if (holdsForHome && smallPanelHomeValue(small_panels::kHomeEntryLockValue) != 1) {
        enabled = false;
    }
    if (busy) {
        enabled = false;
    }
    if (GameButton* createButton = button(Button::Create)) {
        createButton->setEnabled(enabled);
    }
}

void NewMapPopup::refreshNow() {
    // Cleared before the work, so a refresh asked for during it would not be lost.
    refreshPending_ = false;
    refreshCreate();
}

// The order matters towards the end: the lock may empty the name, and only then is the name read
// for the preview.
void NewMapPopup::update(float dt) {
    Popup::update(dt);
    if (refreshPending_) {
        refreshNow();
    }
    // With a single template the arrows would wrap back to the same one, so they are disabled.
    const bool stepping = templateIndex >= 0 && templates.size() > 1;
    for (Button which : {Button::NextTemplate, Button::PreviousTemplate}) {
        if (GameButton* arrow = button(which)) {
            arrow->setEnabled(stepping);
        }
    }
    if (nameInput_ != nullptr) {
        const String text = nameInput_->text();
        TextField* field = nameInput_->field();
        Font* font = field != nullptr ? field->getFont() : nullptr;
        // Once the text is as wide as its box, the limit drops to its present length: nine
        // characters that fill the box give a limit of nine. Deleting still works, and when the
        // text is narrower again the next frame restores the normal limit. Without a font or a
        // measured box only the normal limit applies.
        const bool full = font != nullptr && nameBoxWidth_ > 0.0f &&
                          static_cast<float>(font->measureTextWidth(text)) >= nameBoxWidth_;
        nameInput_->setMaxTextLength(full ? text.getCharacterCount() : small_panels::kMapNameMaxLength);
    }
    refreshCreate();
    const bool locked = smallPanelHomeValue(small_panels::kHomeEntryLockValue) == 1;
    // Repeated every frame while locked, so text that gets in by any route is removed again.
    if (locked && nameInput_ != nullptr) {
        nameInput_->setActive(false);
        nameInput_->setText(String());
    }
    if (MovieClip* clip = getClip()) {
        for (const char* part : {new_map::kNameArea, new_map::kEntryHint}) {
            if (DisplayObject* shown = clip->getChildByName(part)) {
                shown->setVisible(!locked);
            }
        }
    }
    if (GameButton* createButton = button(Button::Create)) {
        createButton->setVisible(!locked);
    }
    // Read afresh because the lock may just have emptied it. Comparing with the shown name keeps
    // the text from being set and fitted anew each frame.
    const String text = typedName();
    if (!(text == shownName_)) {
        if (TextField* shown = preview()) {
            shown->setText(text);
            shown->fitText();
        }
        shownName_ = text;
    }
}

// Returns true only when a request was handed to the message manager. A missing mode or template
// is explained with a floating text, the mode first, as templates depend on it; the other failures
// return silently.
bool NewMapPopup::create() {
    if (busy) {
        return false;
    }
    const Table48Data* chosenMode = mode();
    const Table54Data* templ = chosenTemplate();
    if (chosenMode == nullptr) {
        showText(new_map::kNoModeKey, new_map::kNoModeText);
        return false;
    }
    if (templ == nullptr) {
        showText(new_map::kNoTemplateKey, new_map::kNoTemplateText);
        return false;
    }
    // The popup waits for the server only once a request is on its way: a message that cannot be made or
    // sent leaves it free to try again.
    MessageManager* messages = MessageManager::global();
    auto message = makeCatalogueMessage(new_map::kCreateType);
    if (message == nullptr || messages == nullptr) {
        return false;
    }
    FieldRecord& fields = message->fields();
    // A copy of the name is kept in sentName, since the input can change after the request has
    // gone.
    sentName = typedName();
    fields.setText("text", sentName);
    // The two rows are identified differently: the mode by a number from its row, the template by
    // its global id.
    fields.setNumber("rowValue", chosenMode->getInt1());
    fields.setNumber("item", templ->getGlobalId());
    busy = true;
    // Disables Create at once instead of at the next update().
    refreshCreate();
    // Ownership passes to the MessagePtr here, so neither `message` nor `fields` may be used after
    // this line.
    messages->sendMessage(MessagePtr(message.release()));
    return true;
}

} // namespace ql
