#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The rewards a granting home command carries: groups of steps, each step a kind, an amount, a data row and
// three further row references. The command applies the steps to the model and then publishes copies of
// its groups on the home's reward-presentation list (RewardPresentationList), which the home screen holder
// routes to the reward opening popup or the reward grid popup. Main thread only.
//
// Wire form: a group is its style (varint), its step count (varint) and the steps; a step is its amount
// (varint), its row (data reference), its kind (varint), the three references (data references), int A and
// int B (varints). A count that the remaining bytes cannot hold refuses the message (home_wire::readCount).

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;

struct RewardStep {
    // The kinds the presentation reads: 1, 2, 4, 6, 7, 8, 9, 11, 12 and 22.
    int32_t kind = 0;
    int32_t amount = 0;
    const GameData* row = nullptr;
    // Kind 9 reads the row this one links to; kind 11's card row (a table-52 row; a table-76 row marks a
    // step that is not a card); kind 4's model entry.
    const GameData* linkRow = nullptr;
    const GameData* cardRow = nullptr;
    const GameData* modelEntry = nullptr;
    int32_t intA = 0;
    // A granting command whose step carries kQuietIntB shows none of its rewards.
    int32_t intB = 0;
    static constexpr int32_t kQuietIntB = 48;

    void decode(ByteStream& stream);
    void encode(ChecksumSink& stream) const;
    // Kind 11 whose card row is absent or not a row of table 76.
    bool isCardStep() const;
};

using RewardStepList = std::vector<std::unique_ptr<RewardStep>>;

class RewardGroup {
public:
    // The styles the reward opening popup tells apart (any other value is kept as decoded).
    static constexpr int32_t kPlainStyle = 20;
    static constexpr int32_t kCardStyle = 100;

    explicit RewardGroup(int32_t style = 0) : style(style) {}
    virtual ~RewardGroup();
    RewardGroup(const RewardGroup&) = delete;
    RewardGroup& operator=(const RewardGroup&) = delete;

    // Deletes the steps.
    virtual void clear();
    // Clears first, then reads the style, the count and the steps (a refused count reads no step).
    void decode(ByteStream& stream);
    void encode(ChecksumSink& stream) const;
    std::unique_ptr<RewardGroup> clone() const;
    bool containsKind(int32_t kind) const;
    // Every step is a card step (an empty group is).
    bool isCardsOnly() const;

    int32_t style = 0;
    RewardStepList steps;
};

using RewardGroupList = std::vector<std::unique_ptr<RewardGroup>>;

// Deep copies, in order.
RewardGroupList copyRewardGroupList(const RewardGroupList& groups);
// A list of groups: varint count, then each group (a refused count reads none).
void readRewardGroupList(ByteStream& stream, RewardGroupList& out);
void writeRewardGroupList(ChecksumSink& stream, const RewardGroupList& groups);

// The order of the reward grid: negative when a comes before b. Kinds differ: by their place in
// kRewardStepKindRanks (a kind not listed ranks -1000, before every listed one). The same kind: 1 and 6 by
// the sort value of the row's base entry (rewardStepBaseSortValue, higher first); 4 by the model entries' first int (lower first),
// then the sort value of the entries' characters (higher first; an entry's first int is its Int3 column); 9 by the sort value of the row the first
// reference links to (higher first); 11 by the card row's order value (Table52Data::getKeyword3Code, -100
// for a row that is not of table 52; higher first); other kinds are equal.
inline constexpr int32_t kRewardStepKindRanks[10] = {11, 4, 1, 6, 9, 2, 7, 8, 12, 22};
inline constexpr int32_t kUnrankedStepKind = -1000;
int rewardStepKindRank(int32_t kind);
// The order of two step kinds by their ranks (negative: a first).
inline int compareKindsByRanking(int32_t a, int32_t b) { return rewardStepKindRank(a) - rewardStepKindRank(b); }
// The sort value of a row: the Int2 column of a table-23 row, else of its base entry (findBaseTable23Row);
// 0 without one. Kinds 4 and 9 order by it (their rows are table-23 entries or characters).
int32_t rewardStepSortValue(const GameData* row);
// The sort value of kinds 1 and 6: the Int2 column of the row's base entry (findBaseTable23Row); 0 when
// the row has none, as a table-23 row itself never has (base entries are found by their character).
int32_t rewardStepBaseSortValue(const GameData* row);
int compareRewardSteps(const RewardStep& a, const RewardStep& b);
// A stable sort with compareRewardSteps.
void sortRewardSteps(RewardStepList& steps);

// Any step of the groups carries RewardStep::kQuietIntB.
bool rewardGroupsAreQuiet(const RewardGroupList& groups);

// What the reward-presentation list publishes: the groups (each callback gets copies of its own), the
// presentation type (0 the opening popup, 1 and 3 the grid, 2 nothing) and an argument.
struct RewardGroupEvent {
    const RewardGroupList* groups = nullptr;
    int32_t type = 0;
    int32_t argument = 0;
};

// The home's reward-presentation callback list: callbacks under an owner key. A callback may remove owners
// (its own among them) while the list publishes: a removed entry is not called again.
class RewardPresentationList {
public:
    using Callback = std::function<void(const RewardGroupEvent&)>;

    void add(const void* owner, Callback callback);
    void removeOwner(const void* owner);
    // Every callback gets copies of the groups, deleted after it returned. The number of callbacks called.
    int publish(const RewardGroupList& groups, int32_t type, int32_t argument);
    int count() const;

private:
    struct Entry {
        const void* owner = nullptr;
        Callback callback;
        bool live = true;
    };
    std::vector<Entry> entries_;
    int publishing_ = 0;
};

} // namespace ql
