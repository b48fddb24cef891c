#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/ResourceFileSet.h"
#include "core/String.h"
#include "ui/Button.h"

// The home screen's cards of playable maps and game modes: a ModeEntryCard is a game button built for one
// MapSource and, usually, one profile entry of the player's home model. It picks its clip by the entry and
// the source, and fills its children — state frame, texts of the map, the mode's colour and icon — from
// the current model. Also the texts of a map source and of a player-made map's status.

namespace ql {

class ClipSlot;
class HomeLogic;
class MapSource;
class MovieClip;
class ProfileEntry;
class Table48Data;
class Table63Data;
struct MapDocument;

// The four questions a card asks the screen that made it.
class ModeEntryCardHost {
public:
    virtual ~ModeEntryCardHost() = default;
    // Take the mode's own exports.
    virtual bool wantsModeArt() const = 0;
    // Passed to the map-source texts (odd: the mode-six texts apply).
    virtual int32_t getTextStyle() const = 0;
    // 0, 1 or 2, given the frame index of the card's state label.
    virtual int32_t getLabelChoice(int32_t frameIndex) const = 0;
    virtual bool blocksOpenState() const = 0;
};

// What the home screen does for its cards: the new badge, the extra texts of the event entries 14 and 15,
// and the icon of a counted entry (16 or 17) from a clip file and export or from the source's location and
// game mode. The card maker gives a card these (ModeEntryCard::services); a card without them leaves the
// badge as it stands and shows neither.
class ModeEntryCardServices {
public:
    virtual ~ModeEntryCardServices() = default;
    // The card clip's new badge (its child "new_badge"), for the card's entry (null: none).
    virtual void refreshNewBadge(MovieClip& cardClip, const ProfileEntry* entry) const = 0;
    // The event entry's own texts in the card clip.
    virtual void showExtraTexts(MovieClip& cardClip, const ProfileEntry& entry) const = 0;
    // An icon: the export of the clip file (both given), else the icon of the source's location and mode.
    virtual std::unique_ptr<MovieClip> loadIcon(const String& file, const String& exportName, const MapSource& source,
                                                int32_t gameMode) const = 0;
};

// Kinds a restricted card refuses: 6, 7, 14, 15, 24 and 28.
bool isRestrictedModeKind(int32_t kind);
// A location or no-map source of mode 6 whose entry is not of kind 12 or 13 and holds no 15.
bool isModeSixSource(const MapSource& source);
// The colour text of a table-48 row: Text17, or Text18 when that is empty.
String modeColourText(const Table48Data* row);
// The part of a card clip that shows an entry's time: "count_part" for the counted kinds 16 and 17,
// "timer_part" for every other kind; null when the clip lacks it.
MovieClip* modeChildClip(MovieClip& holder, int32_t modeKind);
// The first table-63 row whose kind (Int1) is the value; null when none.
const Table63Data* findTable63RowByKind(int32_t kind);

// The status line of a player's map; `emphasised` tells whether the line is to stand out. Configuration
// values 10040, 10033 and 10034 come from `logic` (their built-in defaults without one).
String userMapStatusText(const MapDocument& map, bool& emphasised, const HomeLogic* logic);

// The title, detail and info texts of a source put into the content clip's title_text, detail_text and
// info_text fields. The texts put in, in that order.
struct MapSourceTexts {
    String subtitle;
    String detail;
    String info;
    bool emphasised = false;
};
MapSourceTexts mapSourceTexts(MovieClip* content, const MapSource& source, int32_t textStyle, const HomeLogic* logic);

// The icon of a game mode (or, without a mode, of a counted entry 16 or 17) a home panel keeps: built
// again only when the mode or the kind changes. Its slot is a display child of the clip it was placed in
// and is taken out of it when replaced or when the holder goes.
class ModeIconHolder {
public:
    ModeIconHolder();
    ~ModeIconHolder();
    ModeIconHolder(const ModeIconHolder&) = delete;
    ModeIconHolder& operator=(const ModeIconHolder&) = delete;

    // The new slot, or null when mode and kind are unchanged or nothing could be loaded: the mode's
    // table-48 icon for mode >= 0, else for kind 16 or 17 the icon of their table-63 row (Text1).
    ClipSlot* update(int32_t mode, int32_t kind);
    // Hides the parent's child `placeholderName` (nothing when it is missing) and puts a new slot of
    // update() over it, fitted inside.
    void place(MovieClip* parent, const String& placeholderName, int32_t mode, int32_t kind);
    ClipSlot* slot() const { return slot_.get(); }

private:
    void dropSlot();

    std::unique_ptr<ClipSlot> slot_;
    int32_t mode_ = INT32_MIN;
    int32_t kind_ = INT32_MIN;
};

// The texts a card shows of its entry: the title and limit while it is open, the running or progress text
// otherwise (in `title`; the second field's text in `limit`).
struct EntryCardTexts {
    String title;
    String limit;
    bool emphasised = false; // the limit stands out
};

// The home model's int value holding how many maps the player has made.
inline constexpr int32_t kOwnMapCountValueId = 36;

// A kind-9 entry's counters on its card: its two counts and their difference ("a / b (b - a)").
String entryCountersText(const ProfileEntry& entry);

class ModeEntryCard : public GameButton {
public:
    ModeEntryCard(const ModeEntryCardHost* host, std::unique_ptr<MapSource> source, const ProfileEntry* entry,
                  const HomeLogic* logic);
    ~ModeEntryCard() override;
    ModeEntryCard(const ModeEntryCard&) = delete;
    ModeEntryCard& operator=(const ModeEntryCard&) = delete;

    // Chooses and sets the card's clip (a given clip instead, when not null), then refresh.
    void build(std::unique_ptr<MovieClip> presetClip = nullptr);
    // Fills the children from the current model.
    void refresh();
    // The per-frame part: the countdown of a timed entry.
    void update(float dt);
    // A running entry's text in the running field (its remaining time); otherwise entryCountdownText.
    // The seconds shown (0 without an entry).
    int32_t updateCountdown();

    const MapSource& source() const { return *source_; }
    const String& exportName() const { return exportName_; }
    const String& stateLabel() const { return stateLabel_; }
    bool disabled() const { return disabled_; }
    bool isOpen() const { return open_; }
    MovieClip* content() const { return content_; }
    uint32_t colour() const { return colour_; }
    const MapSourceTexts& texts() const { return texts_; }
    const EntryCardTexts& entryTexts() const { return entryTexts_; }
    MovieClip* cardClip() const { return clip_; }
    // The file the clip was made from, the clip's bounds when it was set, and whether it runs.
    const String& clipFile() const { return clipFile_; }
    const QuadRect& bounds() const { return bounds_; }
    bool isRunning() const { return running_; }
    // The theme art placed over the theme placeholder (entries 20 to 29), or null.
    MovieClip* themedClip() const { return themedClip_.get(); }
    // The theme files the card holds (null until it acquired one).
    const LoadedFiles* fileNames() const { return fileNames_.get(); }
    ClipSlot* iconSlot() const { return iconSlot_; }
    // The icons of the entry's values put into the content (none for kinds 16 and 17).
    const std::vector<std::unique_ptr<MovieClip>>& addedClips() const { return addedClips_; }

    bool restrictModes = false;
    // The card maker's own flag and value (the card itself reads neither).
    bool makerFlag = false;
    int32_t makerValue = 0;
    bool iconVariant = false;
    // The home screen's part of the card (null: none).
    const ModeEntryCardServices* services = nullptr;
    // The icon of a counted entry (16 or 17) over the card clip's "count_icon_place", or null.
    ClipSlot* countIconSlot() const { return countIconSlot_; }

private:
    // Step 14 of refresh: the entry's title and limit while open, else its running or progress texts.
    void showEntryTexts(int32_t k, int32_t g);

    const ModeEntryCardHost* host_ = nullptr;
    std::unique_ptr<MapSource> source_;
    const ProfileEntry* entry_ = nullptr;
    const HomeLogic* logic_ = nullptr;
    MovieClip* clip_ = nullptr;
    MovieClip* content_ = nullptr;
    ClipSlot* iconSlot_ = nullptr;
    ClipSlot* countIconSlot_ = nullptr;
    std::unique_ptr<MovieClip> themedClip_;
    std::unique_ptr<LoadedFiles> fileNames_;
    String clipFile_;
    QuadRect bounds_;
    bool running_ = false;
    std::vector<std::unique_ptr<MovieClip>> addedClips_;
    String exportName_;
    String stateLabel_;
    MapSourceTexts texts_;
    EntryCardTexts entryTexts_;
    uint32_t colour_ = 0;
    bool open_ = false;
    bool disabled_ = false;
};

} // namespace ql
