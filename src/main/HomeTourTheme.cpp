/*
 * Drives the theme track popup, the reward popups and the themed clips and cards on a home model
 * of its own, and prints what each shows. Functions that need the model put a ThemeTourModel on
 * their stack, which makes the walk's model current and restores the previous one on leaving.
 * runHomeTourTheme fills the model, opens the track popup and runs the reward and clip checks at
 * once. The rest of the track's checks wait in a deferred task until the track data are there or
 * the home is gone. The popup therefore lives in a static ThemeTour, not on the stack.
 */
#include "main/HomeTourTheme.h"

#include <memory>
#include <string>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ModelPreviewHolder.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/ModelPreview.h"
#include "models/AnimationMixer.h"
#include "models/ModelMaterial.h"
#include "app/ModelViewportDisplay.h"
#include "app/ResourceFileSet.h"
#include "battle_view/theme/ThemeArt.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "battle_view/theme/ThemeTrackPopup.h"
#include "battle_view/view/MapSource.h"
#include "battle_view/view/ModeEntryCard.h"
#include "core/Task.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "files/DirectoryRegistry.h"
#include "home/HomeModel.h"
#include "home/ThemeEntry.h"
#include "main/HomeTourLine.h"
#include "net/MessageManager.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace {

constexpr float kThemeTourFrame = 1.0f / 60.0f;
constexpr int32_t kThemeTourRow = 3;
// Widths of the three steps, adding up to 10, 30 and 60. The 15 points below are past the first
// step and 5 into the second, while 60 fills the track.
constexpr int32_t kThemeTourSizes[3] = {10, 20, 30};
constexpr int32_t kThemeTourPoints = 15;
constexpr int32_t kThemeTourNumber = 7;
// Two pairs one second apart, around half an hour and two hours, so a countdown that changes its
// wording at either shows both forms.
constexpr int32_t kThemeTourTimes[4] = {1799, 1800, 7199, 7200};
constexpr const char kThemeTourDirectory[] = "clips";
constexpr const char kThemeTourFile[] = "theme_spring.qc";
// The directory and file name above joined by a slash. The entry carries just the file name while
// the held counts look up this path, so the three must change together.
constexpr const char kThemeTourPath[] = "clips/theme_spring.qc";
constexpr int32_t kThemeTourNotice = 901;

// The walk's own model (the home's stays untouched): made current while the step runs.
struct ThemeTour {
    ql::HomeModel model;
    // Declared after the model, so it is destroyed before it. Normally it is released much
    // earlier, at the end of the track checks.
    std::unique_ptr<ql::ThemeTrackPopup> track;
    bool filled = false;
};

// Made on first use and kept until the program ends, so the deferred task still finds the track
// after runHomeTourTheme has returned.
ThemeTour& themeTour() {
    static ThemeTour tour;
    return tour;
}

// Swaps the current model for the length of a scope. Copying is deleted because a copy would
// restore the previous model a second time, possibly in the middle of another scope.
class ThemeTourModel {
public:
    ThemeTourModel() : previous_(ql::currentHomeModel()) { ql::setCurrentHomeModel(&themeTour().model); }
    ~ThemeTourModel() { ql::setCurrentHomeModel(previous_); }
    ThemeTourModel(const ThemeTourModel&) = delete;
    ThemeTourModel& operator=(const ThemeTourModel&) = delete;

private:
    ql::HomeModel* previous_;
};

// Fills the model once per run of the program. If the step is run again the three entries are
// reused, not added twice.
void fillThemeTourModel() {
    ThemeTour& tour = themeTour();
    if (tour.filled) {
        return;
    }
    tour.filled = true;
    for (int i = 0; i < 3; ++i) {
        // The ids run on from the theme entry's own, so the first step, of width 10, is the theme
        // entry itself. The points, time and file set below go on that one.
        auto entry = std::make_unique<ql::ProfileEntry>(ql::theme_entry::kEntryId + i);
        entry->width = kThemeTourSizes[i];
        tour.model.addProfileEntry(std::move(entry));
    }
    ql::ProfileEntry* theme = tour.model.findProfileEntry(ql::theme_entry::kEntryId);
    theme->count = kThemeTourPoints;
    theme->countA = kThemeTourTimes[0];
    theme->themeFile = ql::String(kThemeTourFile);
    ql::setThemeValue(*theme, ql::ThemeValue::kTableRowId, kThemeTourRow);
    ql::setThemeValue(*theme, ql::ThemeValue::kNumber, kThemeTourNumber);
    ql::setThemeValue(*theme, ql::ThemeValue::kPipCount, 1);
    // The entry names a file without a directory; this registration tells where theme files are
    // found.
    ql::DirectoryRegistry::instance().setDirectory(ql::DirectoryRegistry::kThemeFiles, ql::String(kThemeTourDirectory));
}

const char* themeTourYes(bool on) { return on ? "yes" : "no"; }

// With no child name the field is looked for in the clip itself. A null clip, an absent child and
// an absent field all come back as "(none)".
std::string themeTourText(const ql::MovieClip* clip, const char* child, const char* field) {
    const ql::MovieClip* holder = clip != nullptr && child != nullptr ? clip->findMovieClip(child) : clip;
    const ql::TextField* text = holder != nullptr ? holder->findTextField(field) : nullptr;
    return text != nullptr ? text->getText().c_str() : "(none)";
}

std::string themeTourStates(const ql::ThemeTrackPopup& popup) {
    static const char* const kNames[4] = {"?", "current", "locked", "done"};
    std::string states;
    if (popup.steps() == nullptr) {
        return "none";
    }
    for (const auto& step : *popup.steps()) {
        // The mask keeps the index within the four names whatever the state is: 1 gives "current",
        // and 5 would too. The result reads like "done from 0 current from 10".
        states += std::string(states.empty() ? "" : " ") + kNames[step->state() & 3] + " from " +
                  std::to_string(step->start());
    }
    return states;
}

// The rest of the track popup's walk, once the track data have arrived (or the wait gave up).
void runThemeTrackAfterData(ql::HomeMode& home, double seconds) {
    // Needed even though the opening had one: this usually runs from the task queue, long after
    // that scope ended.
    ThemeTourModel current;
    ThemeTour& tour = themeTour();
    ql::ThemeTrackPopup* track = tour.track.get();
    if (track == nullptr) {
        return;
    }
    // One frame lets the popup take up data that arrived after it was opened, before its steps are
    // read.
    track->update(kThemeTourFrame);
    const ql::ProfileEntry* step = ql::currentThemeStep();
    printHomeTourLine(seconds, "theme track after the data: %s, %zu steps: %s, scrolled to %.1f (step 2 at %.1f), last reached step %d",
                      themeTourYes(ql::themeTrackEntryReady()), track->steps() != nullptr ? track->steps()->size() : 0,
                      themeTourStates(*track).c_str(), track->scrollTarget(),
                      track->steps() != nullptr && track->steps()->size() > 1 ? (*track->steps())[1]->getX() : 0.0f,
                      step != nullptr ? step->getId() : -1);
    printHomeTourLine(seconds, "theme track end: \"%s\", themed clip %s, done mark %s",
                      themeTourText(track->endClip(), nullptr, ql::theme_track::kEndText).c_str(),
                      themeTourYes(track->endThemedClip() != nullptr),
                      themeTourYes(track->endClip() != nullptr &&
                                   track->endClip()->getChildByName(ql::theme_track::kEndDone) != nullptr &&
                                   track->endClip()->getChildByName(ql::theme_track::kEndDone)->isVisible()));
    ql::ProfileEntry* theme = ql::findThemeEntry();
    std::string countdowns;
    for (const int32_t left : kThemeTourTimes) {
        // The entry's time counts from the home data's arrival: a slow run must not move the shown time.
        theme->countA = left + ql::secondsSinceHomeData();
        track->updateCountdown();
        countdowns += std::string(countdowns.empty() ? "" : ". ") + std::to_string(left) + " s \"" +
                      themeTourText(track->getClip(), ql::theme_track::kCountdownChild, ql::theme_track::kCountdownField) + "\"";
    }
    printHomeTourLine(seconds, "theme track countdown: %s", countdowns.c_str());
    // Equal to the three widths together, so the track is full. buildTrack is called because
    // changing the entry does not by itself lay out the popup again.
    theme->count = 60;
    track->buildTrack();
    // Looked up after the rebuild, so that it belongs to the end clip now on the track.
    const ql::DisplayObject* done =
        track->endClip() != nullptr ? track->endClip()->getChildByName(ql::theme_track::kEndDone) : nullptr;
    printHomeTourLine(seconds, "theme track at 60 points: scrolled to the end clip %s, done mark %s",
                      themeTourYes(track->endClip() != nullptr && track->scrollTarget() == track->endClipX()),
                      themeTourYes(done != nullptr && done->isVisible()));
    // Back to the middle of the track for the checks that follow; the built steps keep the full
    // layout.
    theme->count = kThemeTourPoints;
    ql::PopupManager* popups = ql::getPopupManager();
    if (track->bottomButton() != nullptr) {
        track->onButton(*track->bottomButton());
    }
    const ql::TransientPopup* bubble = popups != nullptr ? popups->transientPopup() : nullptr;
    printHomeTourLine(seconds, "theme track bottom button: bubble %s (id %d)", themeTourYes(bubble != nullptr),
                      bubble != nullptr ? bubble->getId() : -1);
    // Without a pass the pip group is a button: by the home's theme state it opens the theme event popup
    // (0) or the buy question (2).
    tour.model.addConfigValue(ql::theme_track::kPassValueId, 0);
    // The value set above has to be in the model first, as the pip group is refreshed from it.
    track->updatePips(true);
    std::string pipPresses;
    for (const int32_t state : {0, 2}) {
        // Adding makes sure an entry with this key exists. The loop then writes the state into
        // each match, so the second turn has 2 whether or not adding replaces the earlier 0.
        tour.model.addConfigValue(ql::theme_track::kThemeStateKey, state);
        for (ql::ConfigValue& value : tour.model.configValues) {
            if (value.id == ql::theme_track::kThemeStateKey) {
                value.value = state;
            }
        }
        // Remembered so that a press that opens nothing can be told apart, and a popup that was
        // already on top is neither read nor closed.
        ql::Popup* before = popups != nullptr ? popups->getTopPopup() : nullptr;
        if (track->pipButton() != nullptr) {
            track->onButton(*track->pipButton());
        }
        ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
        const auto* shown = top != before ? dynamic_cast<const ql::TextPopup*>(top) : nullptr;
        pipPresses += std::string(pipPresses.empty() ? "" : ", ") + "state " + std::to_string(state) + " \"" +
                      (shown != nullptr ? shown->getText().c_str() : "(nothing)") + "\"";
        // Closed in each turn so the next press starts from the same top popup. This covers a
        // popup that is not a text popup too, although its text is printed as "(nothing)".
        if (top != before && top != nullptr) {
            top->close();
        }
    }
    printHomeTourLine(seconds, "theme track pip button: %s, %s", themeTourYes(track->pipButton() != nullptr),
                      pipPresses.c_str());
    // A second opening of the same theme number is not a new track; its track is built at once.
    {
        // Lives in this block alone, so what it holds of the theme file is given back before the
        // count below is taken.
        ql::ThemeTrackPopup again;
        printHomeTourLine(seconds, "theme track again: new %s, built at once %s, pip button %s",
                          themeTourYes(again.isNewTrack()), themeTourYes(again.steps() != nullptr),
                          themeTourYes(again.hasButton(ql::theme_track::kPipButtonId)));
    }
    // Read before the popup is released; the difference between the two printed numbers is what
    // the track popup held.
    const int32_t held = ql::ResourceFileSet::instance().count(ql::String(kThemeTourPath));
    tour.track.reset();
    printHomeTourLine(seconds, "theme track closed: the theme file held %d times, then %d", held,
                      ql::ResourceFileSet::instance().count(ql::String(kThemeTourPath)));
    (void)home;
}

// The card clips and texts of the theme: a themed clip made from the acquired theme file, a clip whose
// export only the fallback file has, the counter text and the countdowns of entries whose time ran out.
void runThemeClips(double seconds) {
    ThemeTourModel current;
    // Collects the records of the files acquired for the themed clip; they are given back by hand
    // further down.
    ql::LoadedFiles files;
    std::unique_ptr<ql::MovieClip> themed = ql::createThemedClip(files, kThemeTourRow);
    std::unique_ptr<ql::MovieClip> fallback = ql::createClipWithFallback(
        ql::String(kThemeTourPath), ql::String(ql::theme_art::kDefaultClipFile), ql::String("theme_spring_alt"), ql::String());
    ql::TextField counter;
    ql::themeCounterText(&counter);
    std::unique_ptr<ql::MovieClip> card =
        ql::createExportedClip(ql::String(ql::theme_track::kClipFile), ql::theme_track::kExport);
    std::string countdowns;
    for (const int32_t kind : {21, 14, 5, 16}) {
        // A new entry of each kind with no time given to it. The same card is written in each
        // turn, so its text is read before the next kind replaces it.
        ql::ProfileEntry entry(kind);
        const int32_t left = ql::entryCountdownText(&entry, card.get());
        countdowns += std::string(countdowns.empty() ? "" : ", ") + "kind " + std::to_string(kind) + " \"" +
                      themeTourText(card.get(), ql::theme_art::kCountdownChild, ql::theme_art::kCountdownField) +
                      "\" (" + std::to_string(left) + ")";
    }
    printHomeTourLine(seconds, "theme clips: themed from %s, fallback from %s, counter \"%s\", countdowns %s",
                      themed != nullptr ? themed->getClipFile().getPath().c_str() : "none",
                      fallback != nullptr ? fallback->getClipFile().getPath().c_str() : "none",
                      counter.getText().c_str(), countdowns.c_str());
    // The clip goes first, then the records of the file it was made from.
    themed.reset();
    ql::deleteNamedRecords(files);

    // The home's card of the theme entry: its clip from the acquired theme file, the themed art over the
    // card's placeholder, its countdown while it runs.
    class ThemeCardHost final : public ql::ModeEntryCardHost {
    public:
        explicit ThemeCardHost(bool art) : art_(art) {}
        // The one answer that differs between the two cards. The others are fixed, so a difference
        // in the printed lines comes from the art.
        bool wantsModeArt() const override { return art_; }
        int32_t getTextStyle() const override { return 0; }
        int32_t getLabelChoice(int32_t) const override { return 0; }
        bool blocksOpenState() const override { return false; }

    private:
        bool art_;
    };
    const ql::ProfileEntry* theme = ql::findThemeEntry();
    if (theme == nullptr) {
        return;
    }
    // The baseline for the counts below: with 2 held before and 3 while a card exists, the line
    // says 1 more.
    const int32_t held = ql::ResourceFileSet::instance().count(ql::String(kThemeTourPath));
    for (const bool art : {true, false}) {
        // Declared before the card, which is given its address, so it is still there when the card
        // is destroyed at the end of the turn.
        const ThemeCardHost host(art);
        ql::ModeEntryCard themeCard(&host, std::make_unique<ql::MapSource>(nullptr, theme, nullptr, nullptr), theme,
                                    nullptr);
        themeCard.build();
        // Asked for after build(), which makes the clip that the countdown is written into.
        const int32_t shown = themeCard.updateCountdown();
        printHomeTourLine(seconds,
                          "theme card (%s): %s from %s, theme files %zu (held %d more), themed clip %s, countdown %d s",
                          art ? "mode art" : "plain", themeCard.exportName().c_str(), themeCard.clipFile().c_str(),
                          themeCard.fileNames() != nullptr ? themeCard.fileNames()->size() : 0u,
                          ql::ResourceFileSet::instance().count(ql::String(kThemeTourPath)) - held,
                          themeCard.themedClip() != nullptr ? themeCard.themedClip()->getClipFile().getPath().c_str() : "none",
                          shown);
    }
    // Both cards are gone here, so 0 means they gave back all they took.
    printHomeTourLine(seconds, "theme card gone: the theme file held %d more",
                      ql::ResourceFileSet::instance().count(ql::String(kThemeTourPath)) - held);
}

void runThemeRewards(ql::HomeMode& home, double seconds) {
    ThemeTourModel current;
    ql::PopupManager* popups = ql::getPopupManager();
    ql::ThemeRewardNotice notice;
    notice.noticeId = kThemeTourNotice;
    notice.rowId = kThemeTourRow;
    notice.level = 3;
    // The reward's row is looked up by its name, "bow", in table 29.
    notice.rewards.emplace_back(4, 1, ql::DataTables::findInTable(ql::String("bow"), 29, nullptr), 0);
    {
        // This popup is not shown: it stays a local and its handlers are called directly, with no
        // sender.
        ql::ThemeRewardPopup levelled(notice);
        const size_t before = home.pendingCount();
        levelled.onActionButton(nullptr, ql::theme_reward::kFirstButtonId);
        const size_t once = home.pendingCount();
        // The button has already answered the notice, so this shows whether closing sends again.
        // Pending counts of 4, 5 and 5 print as "1 then 0 more".
        levelled.onCloseRequest(nullptr, 1);
        printHomeTourLine(seconds, "theme reward level 3: title \"%s\", text \"%s\", preview %s, themed clip %s, "
                          "reward item %s, commands %zu then %zu more, acknowledged %s",
                          levelled.shownTitle().c_str(), levelled.shownText().c_str(),
                          themeTourYes(levelled.modelViewId() != 0), themeTourYes(levelled.themedClip() != nullptr),
                          levelled.rewardItem() != nullptr ? levelled.rewardItem()->getName().c_str() : "none", once - before, home.pendingCount() - once, themeTourYes(levelled.acknowledged()));
    }
    notice.level = 0;
    // A different id, so this notice is not the one that was just answered.
    notice.noticeId = kThemeTourNotice + 1;
    if (popups != nullptr) {
        auto made = std::make_unique<ql::ThemeRewardPopup>(notice);
        // The raw pointer is taken before the popup is moved into the manager, and is used just
        // when showPopup reports success.
        ql::ThemeRewardPopup* plain = made.get();
        if (popups->showPopup(std::move(made), true)) {
            const int32_t id = plain->modelViewId();
            const ql::ModelViewportDisplay* preview = ql::ModelPreviewHolder::instance().findPreview(id);
            // A model of another type casts to null, and the line then reports no character model,
            // 0 parts and no textures.
            const auto* model = dynamic_cast<const ql::ModelPreview*>(ql::ModelPreviewHolder::instance().findModel(id));
            const int parts = model != nullptr && model->model != nullptr ? static_cast<int>(model->model->parts.size()) : 0;
            // The first textures the preview's meshes draw in (the appearance's own, where it names one).
            std::string worn;
            if (model != nullptr) {
                for (const auto& material : model->materials) {
                    const std::string name = material != nullptr ? std::string(material->texture(0).view()) : std::string();
                    // Spaces around both strings make this compare whole names: with "body_arm"
                    // listed, "body" is still added, but a second "body" is skipped.
                    if (name.empty() || (" " + worn + " ").find(" " + name + " ") != std::string::npos) continue;
                    worn += worn.empty() ? name : " " + name;
                }
            }
            printHomeTourLine(seconds,
                              "theme reward without a level: title \"%s\", text \"%s\", preview %s (%d held%s), "
                              "its character model %s (%d parts, %zu animation layers, meshes in %s)",
                              plain->shownTitle().c_str(), plain->shownText().c_str(), themeTourYes(id != 0),
                              ql::ModelPreviewHolder::instance().previewCount(),
                              preview != nullptr && preview->updateOnDraw ? ", its models played as it is drawn" : "",
                              themeTourYes(model != nullptr), parts,
                              model != nullptr && model->mixer != nullptr ? model->mixer->layers.size() : size_t{0},
                              worn.empty() ? "no texture" : worn.c_str());
            // The manager owns the popup now, so it is closed through its own method and not
            // deleted here.
            plain->close();
        }
    }
    {
        // Both are built from the same level 0 notice and read without being shown; they are
        // destroyed at the end of the block.
        auto start = ql::ThemeRewardPopup::fromStartNotice(notice);
        auto rename = ql::ThemeRewardPopup::fromRenameNotice(notice);
        printHomeTourLine(seconds, "theme start: title \"%s\", text \"%s\". rename: title \"%s\", link %d, second button %s",
                          start->shownTitle().c_str(), start->shownText().c_str(), rename->shownTitle().c_str(),
                          rename->linkEnabled(),
                          themeTourYes(rename->getClip() != nullptr &&
                                       rename->getClip()->getChildByName(ql::theme_reward::kSecondButton) != nullptr));
    }
}

} // namespace

// Opens the track and runs all that needs no track data, then leaves the rest to the queue. The
// track popup stays alive in the static tour between the two parts.
void runHomeTourTheme(ql::HomeMode& home, double seconds) {
    fillThemeTourModel();
    ThemeTour& tour = themeTour();
    {
        ThemeTourModel current;
        // Theme number 7 differs from 0, so the popup below should count as a new track. The
        // second opening, in the later part, then meets a number already seen.
        ql::ThemeTrackPopup::setLastSeenNumber(0);
        tour.track = ql::ThemeTrackPopup::create();
        printHomeTourLine(seconds, "theme track opened: title \"%s\", new %s, track data %s, steps %s, art applied %s, theme file held %d",
                          themeTourText(tour.track->getClip(), nullptr, ql::Panel::kTitleField).c_str(),
                          themeTourYes(tour.track->isNewTrack()), themeTourYes(ql::themeTrackEntryReady()),
                          tour.track->steps() != nullptr ? "built" : "not built", themeTourYes(tour.track->artApplied()),
                          ql::ResourceFileSet::instance().count(ql::String(kThemeTourPath)));
    }
    runThemeRewards(home, seconds);
    runThemeClips(seconds);
    ql::MainTaskQueue* queue = ql::mainTaskQueue();
    // Without a queue nothing can be waited for, so the checks run at once on whatever data there
    // are.
    if (queue == nullptr) {
        runThemeTrackAfterData(home, seconds);
        return;
    }
    queue->pushDeferred(
        [] {
            // The condition is tested outside the step's own scopes, when the home's model is
            // current, so each test switches to the walk's model and back.
            ThemeTourModel current;
            // A home that has ended also stops the wait, since the data may then not arrive at
            // all.
            return ql::themeTrackEntryReady() || ql::runningHomeMode() == nullptr;
        },
        std::make_shared<ql::Task>([seconds] {
            // The home is looked up again instead of captured, because the one passed in may be
            // gone by now; seconds is captured by value for the same reason.
            if (ql::HomeMode* running = ql::runningHomeMode()) {
                runThemeTrackAfterData(*running, seconds);
            } else {
                // With no home left the checks are skipped, but the popup still has to be
                // released, along with its hold on the theme file.
                themeTour().track.reset();
            }
        }));
}
