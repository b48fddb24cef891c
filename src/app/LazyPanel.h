#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/FieldTable.h"
#include "ui/Button.h"

// The home's second lazily built panel (panel B): built when the home screen is entered, dropped when it
// is left. Its team part follows the player's home room: the room's message stream as far as the panel
// has read it, with the read position kept in two keychain entries so that a restart resumes it.
// Main thread only.

namespace ql {

// What the panel's team part has read of the room's stream.
class LazyStreamList {
public:
    String positionEntry; // keychain entry names of the read position
    String countEntry;
    int32_t readCount = 0;
    int32_t shownCount = 0;
    int32_t firstIndex = -1;
    int32_t lastIndex = -1;
    bool complete = false;
    // The entries withdrawn by the server (their views show them removed); kept until reset.
    std::vector<LongId> removedIds;
    // The group stream's entries (24311 / 24312), in arrival order; the list owns them.
    std::vector<FieldRecord> items;
    // In mode 1 entries of types 2 and 8 are dropped instead of kept.
    int32_t mode = 0;
    // Takes the entry, or drops it when the mode says so.
    void addItem(FieldRecord item);
    // Marks the held entry whose first id is that id removed (see below); a debug line without one.
    void removeItem(const LongId& id);
    // The held entries not marked removed.
    int32_t liveItemCount() const;
    // Every entry goes (the read position and the removal marks stay until reset).
    void clear() { items.clear(); }
    // Marks the entry of that id removed and counts it out of the shown entries; listed tells whether the
    // room's stream holds an entry of that id. Without one, or when it is marked already, only a debug
    // line is written.
    void removeItem(const LongId& id, bool listed);
    // Deletes the two keychain entries and sets the counters back.
    void reset();
};

class LazyPanel;
class ChatPanelSlot;
class DisplayObject;
class Sprite;
struct ListBuffers;

// The hold of a host screen on a lazy panel: through it the panel's root is attached at the host's place.
// The slot that asked for the link owns it; the panel only points at its current link. A link whose owner
// is null was released, or another host took the panel since.
class LazyPanelLink {
public:
    explicit LazyPanelLink(LazyPanel* owner) : owner_(owner) {}
    ~LazyPanelLink() { release(); }
    LazyPanelLink(const LazyPanelLink&) = delete;
    LazyPanelLink& operator=(const LazyPanelLink&) = delete;

    LazyPanel* getOwner() const { return owner_; }
    // Detaches the link from its owner when it has one, then clears owner, data and host.
    void release();
    // Sets the owner's root visible or hidden (when there is an owner with a root); returns the root.
    DisplayObject* setShown(bool shown);

    // The host's list buffers (cleared when the panel collapses) and the slot that holds the link.
    ListBuffers* data = nullptr;
    ChatPanelSlot* host = nullptr;

private:
    friend class LazyPanel;
    LazyPanel* owner_ = nullptr;
};

class LazyPanel : public IButtonListener {
public:
    LazyPanel();
    ~LazyPanel() override;

    // The panel's root display object; null while the panel is not built.
    virtual DisplayObject* getRoot() const { return root.get(); }
    // Presses of the panel's buttons, and the panel's frame step (dt in seconds).
    void onButtonPressed(Button& button) override { (void)button; }
    virtual void update(float dt) { (void)dt; }
    // The panel's own name text.
    virtual const String& panelName() const;

    // A new current link {owner = this panel}. A link current before loses its owner (with a debug line):
    // the panel moves to the new host.
    LazyPanelLink* attach();
    // Lets go of the current link and takes the root out of its parent; a link that is not the current one
    // is left as it is (with a debug line).
    void detach(LazyPanelLink* link);
    LazyPanelLink* currentLink() const { return link_; }
    // A popup opened: the drawer closes and the host's list buffers are cleared; the root stays attached.
    void collapse();
    bool isDrawerOpen() const { return drawerOpen; }

    bool hasTeamPart() const { return teamPart != nullptr; }
    LazyStreamList* getTeamPart() const { return teamPart.get(); }
    // The room's search started: the team part shows the room anew.
    void refreshTeamPart();
    // The room is gone or another one came: the team part forgets what it showed.
    void resetTeamPart();
    // The panel's display part is up, and it shows an active record.
    bool isPartShown() const { return partShown; }
    bool hasActiveRecord() const { return activeRecord; }
    // A popup opened over the screen: the display part folds away and the active record is let go.
    void dismiss();
    // Makes the panel's display parts once the data they show is loaded; parts already made stay.
    void buildDisplayParts();
    bool hasDisplayParts() const { return displayPartsBuilt; }

    std::unique_ptr<LazyStreamList> teamPart;
    bool partShown = false;
    bool activeRecord = false;
    int32_t teamRefreshes = 0;
    int32_t teamResets = 0;
    int32_t dismissals = 0;
    bool displayPartsBuilt = false;
    int32_t displayPartBuilds = 0; // how often the parts were made (once per panel)
    // The panel's display tree (owned; its parent does not own it) and the text drawer's open state.
    std::unique_ptr<Sprite> root;
    bool drawerOpen = false;

private:
    LazyPanelLink* link_ = nullptr;
};

// The chat panel of a mode: 1 the group chat (panel A), 2 the room chat (panel B), null otherwise.
LazyPanel* getChatPanelByMode(int32_t mode);

// The first panel: made by the mode manager's constructor (null before), kept for the program's run.
LazyPanel* getLazyPanelA();
LazyPanel& createLazyPanelA();
void destroyLazyPanelA();
// The second panel: made by the mode manager's constructor and when the home screen is entered, dropped
// when it is left.
LazyPanel* getLazyPanelB();
LazyPanel& createLazyPanelB();
void destroyLazyPanelB();
// Has every popup the popup manager shows fold the lazy panel away first (once, at start-up).
void installLazyPanelDismissal();

} // namespace ql
