#pragma once

#include <cstdint>
#include <memory>

#include "app/GroupState.h"
#include "app/ScaleToggle.h"

// The client's --group option: once the home is entered, the group and account requests go out as the
// group screens send them (the recommended groups, a tally page, a typed line, a rank change, the player
// list, the share code, the tally stage and the group status), and every answer is printed as it comes back.
// Once the presence of the player whose offer was answered arrives, a member toggle is opened over them and
// shows the state the server sent.
class GroupRequestsRun final : public ql::ITallyPageReceiver {
public:
    ~GroupRequestsRun() override;
    // joinFirst: once the recommended groups are shown, the group action runs on the first of them.
    void start(double seconds, bool joinFirst = false);
    // Per frame after the start: prints what came back since the last frame.
    void poll(double seconds);
    bool onTallyPage(const ql::FieldRecord& page) override;

private:
    bool started_ = false;
    bool recommendedShown_ = false;
    bool joinFirst_ = false;
    bool cachedTextShown_ = false;
    bool socialTextShown_ = false;
    bool codeCopied_ = false;
    bool joinWatched_ = false; // a battle join by text waits for the server to end it
    std::unique_ptr<ql::ScaleToggle> offerToggle_;
    int pages_ = 0;
    int64_t lastPage_ = -1;
    int64_t lastPageEntries_ = 0;
    int printedPages_ = 0;
};
