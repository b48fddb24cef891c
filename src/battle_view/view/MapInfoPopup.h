#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/IntroMapPopup.h"
#include "core/String.h"
#include "ui/Popup.h"

// The map info popup: wherever the game offers a map to play it can show what the map is — its title and
// game-mode header, a description, the panels of its mode, its minimap, its name and its maker — read
// through one MapSource whatever the map's origin.

namespace ql {

class ArenaMinimap;
class Button;
class ClipSlot;
class DisplayObject;
class GameButton;
class MapSource;
class MovieClip;
class ProfileEntry;
struct SharedMap;
class Table15Data;
struct MapDocument;

namespace map_info {
inline constexpr int kKind = 41;
inline constexpr int kInfoBubbleId = 1072;
inline constexpr int kDetailsBubbleId = 1071;
// The owner text key of the action button's paged popup.
inline constexpr const char kActionPagesOwnerKey[] = "TID_MAP_INFO_PLAY";
inline constexpr int kNameBubbleId = 1028;
inline constexpr int kBubbleAlign = 17;
inline constexpr uint32_t kEventHeaderColour = 0xFFF5AB32u;
inline constexpr int kMinimapFrames = 8;
inline constexpr const char kMinimapFrameFormat[] = "minimap_frame_%d";
inline constexpr const char kMinimapArea[] = "map_area";
inline constexpr float kMinimapSymbolSize = 20.0f;
// The two clips of the popup that play when the team draft's intro draws to its end.
inline constexpr const char* const kIntroClosingClips[2] = {"intro_close_top", "intro_close_bottom"};
} // namespace map_info

// The class of a game mode the info texts are chosen by: 0 for modes 6, 9, 14, 15, 28; 3 for 8, 10, 18,
// 29, 30; 8 for 13; 5 for 12; 2 otherwise.
int32_t gameModeClass(int32_t mode);
// What a mode multiplies a team by: 3 for mode 24, else 1.
int32_t modeMultiplier(int32_t mode);

// Hides the popup clip's eight minimap frames, then (unless `noMinimap`) builds the source's minimap in
// the frame its mode calls for, tinted with the tile set's colour, and adds it to the clip. The minimap (the
// caller keeps it while the clip shows it), or null without a layout.
std::unique_ptr<ArenaMinimap> placeMinimap(const MapSource& source, MovieClip& clip, bool noMinimap);

// The maker's badge on the details button: the map-screens export of the maker's id ("creator_<id>") takes
// the place of the button's icon child. A badge not given an id shows the icon.
class CreatorBadge {
public:
    // `button`: the details button's clip; `icon`: its icon child, whose place and height the badge takes.
    CreatorBadge(MovieClip* button, DisplayObject* icon);

    // Shows maker `id`'s export in the icon's place (`fitIcon`: scaled to the icon's height, else at its
    // own size, as also beside an icon without a height), replacing the icon or an earlier badge. False, the badge unchanged, when the file has no
    // export for that id or the button has no icon place.
    bool setId(int32_t id, bool fitIcon);
    // setId(id, true) for ids of 1 and more; smaller ids leave the badge as it is (false).
    bool setIdIfPositive(int32_t id);

    int32_t id() const { return id_; } // 0: no maker shown
    const MovieClip* clip() const { return clip_; }

private:
    MovieClip* button_ = nullptr;
    bool hasPlace_ = false;
    float iconX_ = 0.0f;
    float iconY_ = 0.0f;
    float iconHeight_ = 0.0f;
    int32_t id_ = 0;
    MovieClip* clip_ = nullptr; // owned by the button's clip
};

class MapInfoPopup : public Popup, public IntroMapPopup {
public:
    QL_POPUP_OFFERS(IntroMapPopup, Popup)
    enum class Press { kClose, kDetails, kInfo, kExtra, kScore, kMode24, kAction, kName };

    // `score`: the six ints of a score record (entries of types 16 and 17), or none.
    MapInfoPopup(std::unique_ptr<MapSource> source, const std::optional<std::array<int32_t, 6>>& score = {});
    ~MapInfoPopup() override;

    int getPopupKind() const override { return map_info::kKind; }
    bool onTouchBegin(const TouchEvent& event) override;
    void update(float dt) override;
    // True unless the blocking flag is set (asked by every close the player asks for).
    bool canClose() const override { return !blocking; }
    // What a press of each button does.
    void press(Press button);

    const MapSource& source() const { return *source_; }
    ArenaMinimap* minimap() const { return minimap_.get(); }
    int32_t detailsValue() const { return detailsValue_; }
    // The maker's badge on the details button (null when the entry has no values).
    const CreatorBadge* creatorBadge() const { return creatorBadge_.get(); }
    Button* button(Press which) const;
    // The texts the last press showed in a bubble (empty when the press closed it).
    const String& lastBubbleText() const { return lastBubbleText_; }
    bool panelShown(int panel) const;

    // The intro mode of the team draft's intro: while it is on, the popup's buttons are hidden and their
    // presses do nothing; switched off, the buttons the build showed are shown again.
    void setIntroMode(bool flag) override;
    bool introMode() const { return introMode_; }
    // The opening animation has run (the panel is open, or was never animated).
    bool isOpeningDone() const override { return isOpenOrIdle(); }
    // Plays the clip's two intro closing clips (map_info::kIntroClosingClips) once each, those it has.
    void playClosingAnimations() override;
    int32_t closingAnimationsPlayed() const { return closingAnimationsPlayed_; }
    // Hides the extra button for good.
    void hideExtra();

    bool blocking = false;
    int32_t actionPresses = 0;
    int32_t extraPresses = 0;
    // The action button's popup: with tickets left (the entry's count above 0) or without an entry the
    // paged popup (kind 4, openListContentPopup) over the map's formatted name, else a notice that no
    // ticket is left. The kind shown, 0 when none was.
    int32_t openActionPopup();
    // The extra button's popup: the home's indexed list popup (kind 75) for the home context's current
    // value (its queue value), its list set to the mode. False outside the home or when it was refused.
    static bool openModeListPopup(int32_t mode);

private:
    void build();
    void buildHeader(int32_t mode, int32_t type);
    void buildDescription(int32_t mode, int32_t type);
    void buildPanels(int32_t mode, int32_t type);
    void showBubble(Button* at, const String& text, int id);
    void hidePanels();

    std::unique_ptr<MapSource> source_;
    std::optional<std::array<int32_t, 6>> score_;
    std::unique_ptr<ArenaMinimap> minimap_;
    MovieClip* panel1_ = nullptr;
    MovieClip* panel2_ = nullptr;
    std::array<Button*, 8> buttons_{};
    int32_t detailsValue_ = -1;
    std::unique_ptr<CreatorBadge> creatorBadge_;
    String lastBubbleText_;
    bool introMode_ = false;
    bool extraHidden_ = false;
    int32_t closingAnimationsPlayed_ = 0;
    std::array<bool, 8> shownBeforeIntro_{};
};

// The score record of an entry of type 16 or 17: its first six values (none for other entries or with
// fewer values).
std::optional<std::array<int32_t, 6>> entryScoreRecord(const ProfileEntry* entry);
std::unique_ptr<MapInfoPopup> createMapInfoPopup(const Table15Data* location, const ProfileEntry* entry,
                                                 const MapDocument* userMap, const SharedMap* sharedMap);
// The popup on a copy of the source.
std::unique_ptr<MapInfoPopup> createMapInfoPopupFrom(const MapSource& source);
// The team draft's intro map: the popup for a room's arena row (a location row of table 15, else the
// default location), in intro mode. installTeamDraftIntroMaps makes it the draft's maker.
std::unique_ptr<Popup> createIntroMapPopup(const GameData* mapRow);
void installTeamDraftIntroMaps();
// Refreshes the home screen, then shows the source's formatted name in a bubble at the button (nothing
// when the source has no name). The text shown, or empty.
String showMapNameBubble(Button* button, const MapSource& source);

} // namespace ql
