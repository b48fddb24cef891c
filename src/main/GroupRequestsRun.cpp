/*
 * Sends a burst of group and account requests once, then looks at the shared group, account and
 * friend state every frame and prints what has come back. start() does the sending, and poll()
 * does nothing until it has run. onTallyPage() is the tally list's callback: it only stores
 * numbers, which the next poll prints. One-shot flags keep an answer from being reported on each
 * frame, while tally pages are told apart by their count.
 */
#include "main/GroupRequestsRun.h"

#include <cstdio>

#include "app/AccountRequests.h"
#include "app/FriendList.h"
#include "ui/MovieClip.h"
#include "net/FieldTable.h"

namespace {

// The player whose offer the run answers.
const ql::LongId kOfferingPlayer(5, 22);

} // namespace

// start() hands this object to the tally list as the page's receiver. The list must drop that
// pointer before the object goes, or a late page would be delivered to freed memory.
GroupRequestsRun::~GroupRequestsRun() { ql::GroupState::getInstance().tallyList().forget(this); }

void GroupRequestsRun::start(double seconds, bool joinFirst) {
    started_ = true;
    joinFirst_ = joinFirst;
    ql::GroupState& group = ql::GroupState::getInstance();
    ql::AccountRequests& account = ql::AccountRequests::instance();
    const bool recommended = group.requestRecommendedGroups(false);
    const int32_t page = group.tallyList().requestPage(1, 0, 0, nullptr, this);
    const bool line = group.sendTypedText(ql::String("hello group\n"));
    const bool rank = group.sendMemberRankChange(ql::LongId(5, 21), 1);
    const bool list = account.requestPlayerList();
    const bool share = account.pressShareButton();
    const bool stage = group.sendTallyStageRequest();
    // The second status request goes out only when the first one was sent, so a printed 1 means
    // both were.
    const bool status = group.sendGroupStatusRequest(false) && group.sendGroupStatusRequest(true);
    // An offer answered with its first button, and a text sent twice: the unchanged second goes nowhere.
    const bool answer = group.sendOfferAnswer(kOfferingPlayer, 0);
    const bool cached = group.requestCachedText();
    ql::FriendList* friends = ql::getFriendList();
    const bool socialCached = friends != nullptr && friends->requestCachedText(1);
    // The sum counts the calls that reported a send: 1 when the repeated text was held back, 2
    // when both went out.
    const int texts = int{group.sendChangedText(ql::String("our motto"), 7)} +
                      int{group.sendChangedText(ql::String("our motto"), 7)};
    std::printf("[%7.3f] group requests sent: recommended %d, tally page %d, line %d, rank %d, player list %d, "
                "share code %d, stage %d, status %d, offer answer %d, changed texts %d, cached text %d, social cached text %d\n",
                seconds, recommended, page, line, rank, list, share, stage, status, answer, texts, cached, socialCached);
    // A battle join by a typed code, and a join of a player while it is on its way.
    const bool joined = group.joinBattleByText(ql::String("ABC123"));
    const bool joinedAgain = group.joinPlayerBattle(kOfferingPlayer);
    // Only a join that was really sent is watched; otherwise the first poll would find nothing
    // pending and report the end of a join that never began.
    joinWatched_ = joined;
    std::printf("[%7.3f] group battle join by text: %s, a second join %s\n", seconds, joined ? "sent" : "not sent",
                joinedAgain ? "sent" : "held while pending");
    std::fflush(stdout);
}

bool GroupRequestsRun::onTallyPage(const ql::FieldRecord& page) {
    ++pages_;
    // Plain numbers are copied out, so nothing here points into the page's record after the
    // callback returns.
    lastPage_ = page.number("requestId");
    lastPageEntries_ = static_cast<int64_t>(page.at("entries").records.size());
    return false; // one page is all the run asks for
}

void GroupRequestsRun::poll(double seconds) {
    if (!started_) {
        return;
    }
    ql::GroupState& group = ql::GroupState::getInstance();
    if (joinWatched_ && !group.isJoinPending()) {
        // Cleared before the next join is tried, so this step runs once and the wait of the entry
        // join is not followed.
        joinWatched_ = false;
        const bool entryJoined = group.joinEntryBattle(7, 9);
        std::printf("[%7.3f] group: the server ended the join's wait, a join of entry 7/9 %s\n", seconds,
                    entryJoined ? "sent" : "not sent");
    }
    if (!recommendedShown_ && group.shownRecommended() != nullptr) {
        recommendedShown_ = true;
        const auto& entries = group.shownRecommended()->at("entries").records;
        std::printf("[%7.3f] group: %zu recommended groups shown, first \"%s\"\n", seconds, entries.size(),
                    entries.empty() ? "" : entries.front().at("name").text.c_str());
        // This sits inside the block that runs once, so at most one group is joined; an empty list
        // joins nothing.
        if (joinFirst_ && !entries.empty()) {
            // The texts are picked by the numeric value of joinGroup's result, so their order must
            // follow that enum and a new value there needs a text here.
            static constexpr const char* kOutcomes[] = {"sent", "asked first", "already a member", "nothing sent"};
            const auto outcome = ql::GroupState::getInstance().joinGroup(entries.front().at("id").id,
                                                                          entries.front().at("name").text);
            std::printf("[%7.3f] group: joining \"%s\": %s\n", seconds, entries.front().at("name").text.c_str(),
                        kOutcomes[static_cast<int>(outcome)]);
        }
    }
    // Pages are compared by count, not by content. If two arrive between polls, pages_ goes from 0
    // to 2 and one line is printed, with the numbers of the later page.
    if (printedPages_ != pages_) {
        printedPages_ = pages_;
        std::printf("[%7.3f] group: tally page %lld came back with %lld entries\n", seconds,
                    static_cast<long long>(lastPage_), static_cast<long long>(lastPageEntries_));
    }
    // The toggle itself serves as the flag: once made, it stays in the member and this block is
    // not entered again.
    if (!offerToggle_ && group.findPresence(kOfferingPlayer) != nullptr) {
        // The member toggle the screens open over a player: its state clip shows the presence just sent.
        offerToggle_ = std::make_unique<ql::ScaleToggle>(&group);
        offerToggle_->open(kOfferingPlayer);
        offerToggle_->showMemberState();
        // A toggle without a holder or clip is reported as frame -1.
        const ql::MovieClip* clip =
            offerToggle_->stateClipHolder() != nullptr ? offerToggle_->stateClipHolder()->getClip() : nullptr;
        std::printf("[%7.3f] group: presence of %d-%d is state %d, its member toggle shows state frame %d\n", seconds,
                    kOfferingPlayer.high, kOfferingPlayer.low, group.findPresence(kOfferingPlayer)->state,
                    clip != nullptr ? static_cast<int>(clip->getCurrentFrame()) : -1);
    }
    ql::AccountRequests& account = ql::AccountRequests::instance();
    // The press in start() asked for the code; this one is made with the code at hand. The line
    // then prints the pasteboard, not the code, so it shows what was really copied.
    if (!codeCopied_ && !account.shareCode().isEmpty()) {
        codeCopied_ = true;
        account.pressShareButton();
        std::printf("[%7.3f] share code %s copied\n", seconds, account.pasteboard().c_str());
    }
    if (!cachedTextShown_ && group.cachedText().text() != nullptr) {
        cachedTextShown_ = true;
        // Kept and fresh: asked for again, nothing goes out.
        std::printf("[%7.3f] group: cached text \"%s\", asked again: %s\n", seconds,
                    group.cachedText().text()->c_str(),
                    ql::GroupState::getInstance().requestCachedText() ? "sent" : "still fresh");
    }
    if (const ql::FriendList* friends = ql::getFriendList();
        !socialTextShown_ && friends != nullptr && friends->cachedText().text() != nullptr) {
        socialTextShown_ = true;
        std::printf("[%7.3f] social cached text \"%s\", asked again: %s\n", seconds,
                    friends->cachedText().text()->c_str(),
                    ql::getFriendList()->requestCachedText(1) ? "sent" : "still fresh");
    }
    std::fflush(stdout);
}
