/*
 * Writes the card's clip file in memory, registers it under a built-in name and builds the popup
 * from it. A tab press does not change the selection directly: its callback goes through
 * selectPopup99Tab to the popup manager, and setPopupMode is where a requested mode reaches the
 * tab group. The group's select callback then runs onTabSelected, which turns the page, counts the
 * change and tells the owner. setupTabPanel installs that callback last, so the opening selection
 * passes silently.
 */
#include "ui/TabPanelPopup.h"

#include <cmath>
#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// tab_panel: a card (-180..180, -120..120) with the heading and sub-heading at the top, a row of three
// tabs (a face, a bar shown while checked, a label) and three pages of different colours below them.
std::shared_ptr<ClipFile> makeTabPanelFile() {
    ClipFileWriter w;
    w.addShape(1, {{-180, -120, 180, 120, 236, 232, 222, 255}});
    w.addTextField(2, String());
    w.addTextField(3, String());
    std::vector<ClipFileChild> card = {{1, "bg"}, {2, TabPanelPopup::kHeadingField}, {3, TabPanelPopup::kSubheadingField}};
    std::vector<ClipFileChild> pageChildren;
    const uint8_t pageColours[TabPanelPopup::kTabCount][3] = {{200, 70, 60}, {60, 160, 80}, {60, 90, 200}};
    for (int i = 0; i < TabPanelPopup::kTabCount; ++i) {
        // Tabs are 110 wide at a step of 115, so their left edges are -170, -55 and 60, and the
        // last one ends at 170, level with the right edge of the pages.
        const float x = static_cast<float>(-170 + 115 * i);
        // Tab i takes the ids 10 + 3i to 12 + 3i, so tab 2 has 16, 17 and 18. The id ranges must
        // stay apart: a sixth tab would get the id 45, which the pages clip uses.
        const uint16_t face = static_cast<uint16_t>(10 + 3 * i);
        const uint16_t bar = static_cast<uint16_t>(11 + 3 * i);
        const uint16_t label = static_cast<uint16_t>(12 + 3 * i);
        w.addShape(face, {{x, -70, x + 110, -40, 205, 196, 176, 255}});
        w.addShape(bar, {{x, -44, x + 110, -40, 40, 90, 200, 255}});
        w.addTextField(label, String());
        std::vector<ClipFileFrame> frames(2);
        // The first number of an entry is an index into the child list given to addTimelineFrames
        // below: 0 face, 1 bar, 2 label. The unchecked frame leaves out 1.
        frames[0] = {{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String(check_button::kUncheckedLabel)};
        frames[1] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String(check_button::kCheckedLabel)};
        const uint16_t tab = static_cast<uint16_t>(40 + i);
        w.addTimelineFrames(tab, {{face, "face"}, {bar, "bar"}, {label, "label"}}, frames);
        const uint16_t page = static_cast<uint16_t>(30 + i);
        w.addShape(page, {{-170, -30, 170, 110, pageColours[i][0], pageColours[i][1], pageColours[i][2], 255}});
        // Pushed in tab order, because pageFrames refers to the pages by their index in this list.
        pageChildren.push_back({page, TabPanelPopup::kPageNames[i]});
        card.push_back({tab, TabPanelPopup::kTabNames[i]});
    }
    // The pages: frame i shows page i, the last frame none.
    std::vector<ClipFileFrame> pageFrames(TabPanelPopup::kTabCount + 1);
    for (int i = 0; i < TabPanelPopup::kTabCount; ++i) {
        pageFrames[static_cast<size_t>(i)] = {{{static_cast<int16_t>(i), 0xFFFF, 0xFFFF}}, String(TabPanelPopup::kPageNames[i])};
    }
    pageFrames[TabPanelPopup::kTabCount] = {{}, String("none")};
    w.addTimelineFrames(45, pageChildren, pageFrames);
    card.push_back({45, TabPanelPopup::kPagesName});
    w.addTimeline(50, card);
    w.addExport(TabPanelPopup::kExport, 50);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(TabPanelPopup::kClipFile)));
}

// A key without a text is shown as the key itself, for example "tabs.first", so a gap in the texts
// stays visible.
String localizedOr(const char* key) {
    const String name(key);
    const String* text = localize(name);
    return text != nullptr ? *text : name;
}

// Accepts null, so callers can pass the result of a lookup straight on.
void setUpField(TextField* field, const QuadRect& box, uint8_t align, int size) {
    if (field == nullptr) {
        return;
    }
    field->setFont(FontManager::firstFont());
    field->setBox(box);
    field->setAlignFlags(align);
    field->setFontSize(size);
    field->setTextColour({0.16f, 0.16f, 0.2f, 1.0f});
}

} // namespace

void registerTabPanelParts() {
    // Built on the first call only. The static pointer keeps the file alive, and later calls
    // register the same object again.
    static const std::shared_ptr<ClipFile> file = makeTabPanelFile();
    registerBuiltInClipFile(String(TabPanelPopup::kClipFile), file);
}

TabPanelPopup::TabPanelPopup(const TabPanelOptions& options) : Popup(kKind) {
    // The result is not needed here: when no clip could be made, tabs_ stays null, currentTab
    // gives -1 and setPopupMode does nothing.
    setupTabPanel(*this, options);
}

TabPanelPopup::~TabPanelPopup() {
    // The body runs before the members are destroyed, so from here on onTabSelected finds no owner
    // callback to call.
    onTabChanged_ = nullptr;
}

CallbackCheckButton* TabPanelPopup::tabButton(int index) const {
    return index >= 0 && index < kTabCount ? tabButtons_[index] : nullptr;
}

void TabPanelPopup::setPopupMode(int mode) {
    // The size of the group is checked as well as kTabCount, so that a mode cannot name a tab the
    // group does not hold.
    if (tabs_ == nullptr || mode < 0 || mode >= kTabCount || mode >= tabs_->size()) {
        return;
    }
    tabs_->selectIndex(mode); // a change reaches onTabSelected
}

void TabPanelPopup::onTabSelected(int index) {
    // The page and the counter are updated before the owner is told, so a callback that asks
    // shownPage or tabChanges gets the new state.
    showPage(index);
    ++tabChanges_;
    if (onTabChanged_) {
        onTabChanged_(index);
    }
}

// Reads the answer from the frame of the pages clip instead of keeping a copy. The empty frame, 3,
// and a missing clip both give -1.
int TabPanelPopup::shownPage() const {
    MovieClip* pages = getClip() != nullptr ? getClip()->findMovieClip(kPagesName) : nullptr;
    const int frame = pages != nullptr ? pages->getCurrentFrame() : -1;
    return frame >= 0 && frame < kTabCount ? frame : -1;
}

void TabPanelPopup::showPage(int index) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (MovieClip* pages = clip->findMovieClip(kPagesName)) {
        // An index outside 0 to 2 goes to the last frame, which holds no page.
        pages->gotoAndStop(index >= 0 && index < kTabCount ? index : kTabCount);
    }
}

bool setupTabPanel(TabPanelPopup& panel, const TabPanelOptions& options) {
    // Has to come before instantiatePanelPart, which asks for the clip by this file's name.
    registerTabPanelParts();
    panel.setExportName(String(TabPanelPopup::kExport));
    // The qualified call runs ScalableWidget's own setClip, not one declared further down the
    // hierarchy.
    panel.ScalableWidget::setClip(instantiatePanelPart(String(TabPanelPopup::kClipFile), String(TabPanelPopup::kExport)));
    MovieClip* clip = panel.getClip();
    if (clip == nullptr) {
        reportError("the tab panel's clip could not be made", false);
        return false;
    }
    clip->setInteractive(true);
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // The card is drawn around its origin, so placing the origin mid-screen centres it. The floor
    // keeps whole coordinates: a width of 1025 gives 512.
    clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
    TextField* heading = clip->findTextField(TabPanelPopup::kHeadingField);
    setUpField(heading, {-170, -114, 170, -94}, 0x12, 18);
    if (heading != nullptr) {
        heading->setText(localizedOr(TabPanelPopup::kHeadingKey));
    }
    TextField* subheading = clip->findTextField(TabPanelPopup::kSubheadingField);
    setUpField(subheading, {-170, -94, 170, -76}, 0x12, 12);
    if (subheading != nullptr) {
        subheading->setText(localizedOr(TabPanelPopup::kSubheadingKey));
    }
    panel.tabs_ = std::make_unique<TabGroup>();
    for (int i = 0; i < TabPanelPopup::kTabCount; ++i) {
        if (MovieClip* tab = clip->findMovieClip(TabPanelPopup::kTabNames[i])) {
            // The same formula as in makeTabPanelFile; the two must change together. The label's
            // box ends at -46, just above the bar, which starts at -44.
            const float x = static_cast<float>(-170 + 115 * i);
            TextField* label = tab->findTextField("label");
            setUpField(label, {x, -68, x + 110, -46}, 0x12, 14);
            if (label != nullptr) {
                label->setText(localizedOr(TabPanelPopup::kTabLabelKeys[i]));
            }
        }
        // The callbacks hold at most the index, not the panel; the popup is looked up through the
        // manager at the time of the press.
        std::function<void()> select;
        if (i == 2) {
            select = [] { selectPopup99Tab2(); };
        } else {
            select = [i] { selectPopup99Tab(i); };
        }
        panel.tabButtons_[i] = panel.createTabButton(TabPanelPopup::kTabNames[i], *panel.tabs_, std::move(select), 0);
    }
    panel.createGameButton("close_btn", 0);
    if (options.selectedTab >= 0 && options.selectedTab < panel.tabs_->size()) {
        // The select callback is not installed yet, so the page is shown explicitly and
        // tabChanges_ stays 0.
        panel.tabs_->selectIndex(options.selectedTab);
        panel.showPage(options.selectedTab);
    } else {
        panel.tabs_->selectIndex(-1); // the group selected its first tab when it was added
        panel.showPage(-1);
    }
    // From now on every change of the selection (a tab's own check included) shows its page.
    panel.tabs_->setOnSelect([&panel](int index) { panel.onTabSelected(index); });
    return true;
}

bool selectPopup99Tab(int index) {
    PopupManager* manager = PopupManager::findInstance();
    // The bound 2 is written out, so it has to follow kTabCount if the number of tabs changes.
    if (manager == nullptr || index < 0 || index > 2) {
        return false;
    }
    return manager->setPopupKind99Mode(index) != nullptr;
}

bool selectPopup99Tab2() {
    return selectPopup99Tab(2);
}

} // namespace ql
