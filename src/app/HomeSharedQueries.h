#pragma once

#include <cstdint>

#include "core/String.h"

// Queries the home controller and its neighbours share, and the player-tag entry's submit. Each query
// answers null, 0 or false when an object on its path is missing; none reports. Main thread only.

namespace ql {

class GameData;
class HomeModel;
class Popup;

// True when the running home mode, its logic's home context and that context's linked settings exist.
bool homeContextsReady();
// The home model of the running home's context; null outside the home.
HomeModel* currentHomeModelOfContext();

// A row of the theme table (41), of table 15 or of table 56 by name; null without the table or the row.
const GameData* findThemeRow(const String& name);
const GameData* findTable15Row(const String& name);
const GameData* findTable56Row(const String& name);
// The default music row: row kDefaultMusicRow of the music table (12); null without the table or the row.
inline constexpr const char kDefaultMusicRow[] = "theme";
const GameData* getDefaultMusicRow();

// Whether the application is registered for remote notifications: the platform answered the registration
// with a device token (the shell tells it; false until then and on a platform that never answers).
bool isRegisteredForRemoteNotifications();
void setRegisteredForRemoteNotifications(bool registered);

// Customer support is available in this client; the developer options are off.
inline bool isSupportEnabled() { return true; }
inline bool isDeveloperPathOn() { return false; }

// A choice popup's choice of the combined list's current item: home command 550 with (the item's id, the
// choice, 0) queued, the popup closed and the progress track popup opened on tab 1 (options all off). The
// item's id is its place in the list, the current index (the command's check asks for that index). False
// without a running home, its context's combined list or an item at the current index (nothing queued, the
// popup left open).
bool chooseListItem(int32_t choice, Popup& popup);
// The progress track popup on the tab, shown with every option off; false when no screen makes it.
bool openProgressTrackPopup(int32_t tab);

// What a submitted player tag led to.
enum class PlayerTagSubmit : int {
    kAccountReset, // the reset code, allowed by the home: the slot's account is forgotten and the game restarts
    kEmpty,        // nothing typed: text A
    kInvalid,      // not a player tag: text B
    kSent,         // the contact request (14358) went out
    kNotSent,      // a valid tag while a request is in flight (or without a connection): nothing sent
};

// The text keys of texts A (nothing typed) and B (not a player tag), shown localized.
inline constexpr const char kPlayerTagEmptyText[] = "TID_PLAYER_TAG_EMPTY";
inline constexpr const char kPlayerTagInvalidText[] = "TID_PLAYER_TAG_INVALID";
inline constexpr const char kAccountResetText[] = "The account of this device is forgotten; the game restarts.";
// The code that, typed as a tag while the home's configuration value 6 is 1, forgets the account.
inline constexpr const char kAccountResetCode[] = "#RESETACCOUNT";

// The player-tag entry's submit: the text upper-cased, then the reset code, an empty text, an invalid tag
// (floating texts) or the contact request for a valid one.
PlayerTagSubmit submitPlayerTag(const String& typed);

} // namespace ql
