/*
 * Lets a message body carry a whole PlayerState by forwarding to the state's own clone, encode and
 * decode. The codec creates the wrapper, and embeddedPlayerState later finds the state inside a
 * field record by comparing the codec's address. The wrapper owns the state, so pointers handed
 * out are borrowed.
 */
#include "net/EmbeddedPlayerState.h"

#include "core/ByteStream.h"

namespace ql {

namespace {

std::unique_ptr<EmbeddedRecord> createPlayerState() { return std::make_unique<EmbeddedPlayerState>(); }

} // namespace

// Three compact ids, the name's length, the option, the list count and seventeen list counts, the
// counters and the note's length.
const EmbeddedCodec kPlayerStateCodec{"PlayerState", &createPlayerState, 6 + 4 + 4 + 1 + 17 + 15 + 4 + 3};

std::unique_ptr<EmbeddedRecord> EmbeddedPlayerState::clone() const {
    auto copy = std::make_unique<EmbeddedPlayerState>();
    // Replaces the default state made by the constructor with a deep copy from the state itself,
    // so no trip through bytes is needed.
    copy->state_ = state_->clone();
    return copy;
}

void EmbeddedPlayerState::encode(ChecksumSink& stream) const { state_->encode(stream); }

bool EmbeddedPlayerState::decode(ByteStream& stream) {
    state_->decode(stream);
    if (stream.hasFailed()) {
        // This is PlayerState's own release, called through the pointer, not the unique_ptr's. The
        // state object stays in place, so pointers to it remain valid after a refused decode.
        state_->release();
        return false;
    }
    return true;
}

namespace {

String describeEntry(const PlayerStateEntry& entry) {
    return field_text::RecordText("PlayerStateEntry")
        .row("row", entry.row)
        .integer("position", entry.position)
        .integer("value", entry.value)
        .finish();
}

} // namespace

// The state's fields in the order they travel, by the field renderer's rules.
String EmbeddedPlayerState::toString() const {
    // Labels are matched to lists by index, so a larger kListCount needs more names here; entries
    // left out would be null pointers.
    static constexpr const char* kListLabels[PlayerState::kListCount] = {
        "list0", "list1", "list2",  "list3",  "list4",  "list5",  "list6",  "list7", "list8",
        "list9", "list10", "list11", "list12", "list13", "list14", "list15", "list16"};
    static constexpr const char* kCounterLabels[] = {"counterE", "counterF", "counterG",
                                                     "counterH", "counterI", "counterJ"};
    const PlayerState& s = *state_;
    field_text::RecordText out("PlayerState");
    out.id("playerId", s.playerId)
        .id("accountId", s.accountId)
        .id("thirdId", s.thirdId)
        .text("name", s.name)
        .flag("flag", s.flag)
        .integer("option", s.option);
    for (int i = 0; i < PlayerState::kListCount; ++i) {
        out.list(kListLabels[i], s.getList(i), &describeEntry);
    }
    out.integer("balance", s.balance)
        .integer("paidBalance", s.paidBalance)
        .integer("counterC", s.counterC)
        .integer("counterD", s.counterD)
        .integer("grantedTotal", s.grantedTotal);
    // The six labels must cover every element of countersEtoJ: element 0 prints as counterE,
    // element 5 as counterJ.
    for (size_t i = 0; i < s.countersEtoJ.size(); ++i) {
        out.integer(kCounterLabels[i], s.countersEtoJ[i]);
    }
    out.integer("counterK", s.counterK).integer("counterL", s.counterL);
    if (s.extra != nullptr) {
        out.integer("extra", s.extra->value);
    } else {
        out.null("extra");
    }
    return out.integer("counterM", s.counterM)
        .text("note", s.note.get())
        .integer("counterN", s.counterN)
        .integer("lastGrantValue", s.lastGrantValue)
        .integer("counterO", s.counterO)
        .finish();
}

PlayerState* embeddedPlayerState(FieldRecord& record, const char* field) {
    const int32_t index = record.indexOf(field);
    // The negative index is ruled out before the conversion to size_t, and the codec address is
    // what makes the static_cast below valid.
    if (index < 0 || record.shape()->fields[static_cast<size_t>(index)].codec != &kPlayerStateCodec) {
        return nullptr;
    }
    EmbeddedRecord* inner = record.values()[static_cast<size_t>(index)].embedded.get();
    return inner != nullptr ? &static_cast<EmbeddedPlayerState*>(inner)->state() : nullptr;
}

// The cast selects the non-const overload; without it this would call itself.
const PlayerState* embeddedPlayerState(const FieldRecord& record, const char* field) {
    return embeddedPlayerState(const_cast<FieldRecord&>(record), field);
}

} // namespace ql
