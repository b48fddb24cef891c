#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The smaller objects a logic (the home's, the map editor's) owns beside its command queue: the lists it
// keeps for one server connection, a small record, the home model's side objects and the lists of battles.
// Each is made with its logic, filled by the code that uses it and torn down, in a fixed order, by the
// logic's destroy. Main thread only.

namespace ql {

// An object a logic holds and lets go in two steps: shut down (it lets go of what it holds), then deleted.
class LogicPart {
public:
    virtual ~LogicPart() = default;
    virtual void shutdown() {}
};

// What a logic keeps for one server connection: a list of entries, a list of byte buffers, two lists of
// values, one owned part, two limits (the most entries and buffers the lists take; 100 each) and the ids
// of the connection and of its request and answer (-1 when there is none).
class ConnectionLists {
public:
    static constexpr int32_t kDefaultLimit = 100;

    ConnectionLists() = default;
    ~ConnectionLists();
    ConnectionLists(const ConnectionLists&) = delete;
    ConnectionLists& operator=(const ConnectionLists&) = delete;

    // Appends an entry; false (the entry is shut down and dropped) for null or when the list is full.
    bool addEntry(std::unique_ptr<LogicPart> entry);
    // Appends a buffer; false when the list is full (the buffer is dropped).
    bool addBuffer(std::vector<uint8_t> buffer);
    // The old part is shut down and deleted.
    void setOwned(std::unique_ptr<LogicPart> part);

    // Deletes every entry (last first, each shut down), frees every buffer, shuts down and deletes the owned
    // part, sets the counters to 0, the limits to 100 and the ids to -1, and frees the four lists.
    void teardown();

    const std::vector<std::unique_ptr<LogicPart>>& entries() const { return entries_; }
    const std::vector<std::vector<uint8_t>>& buffers() const { return buffers_; }
    LogicPart* owned() const { return owned_.get(); }

    int32_t entryLimit = kDefaultLimit;
    int32_t bufferLimit = kDefaultLimit;
    int32_t entriesAdded = 0;  // counted since the last teardown
    int32_t buffersAdded = 0;
    int32_t connectionId = -1;
    int32_t requestId = -1;
    int32_t answerId = -1;
    // The third and fourth lists: values kept for the connection.
    std::vector<int32_t> valuesA;
    std::vector<int32_t> valuesB;

private:
    std::vector<std::unique_ptr<LogicPart>> entries_;
    std::vector<std::vector<uint8_t>> buffers_;
    std::unique_ptr<LogicPart> owned_;
};

// The home logic's small record: two values cleared with it.
struct LogicMarks {
    int32_t value = 0;
    int32_t count = 0;
    void clear() { *this = {}; }
};

// The lists the home logic keeps of battles (each a list of ids) and two arrays beside them; clear empties
// the lists, then frees the arrays.
struct BattleLists {
    std::vector<std::vector<int32_t>> lists;
    std::vector<int32_t> arrayA;
    std::vector<int32_t> arrayB;
    void clear();
};

} // namespace ql
