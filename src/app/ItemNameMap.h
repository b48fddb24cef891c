#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/String.h"

// The names of the items the home knows, by key: key 0 holds the names of every row of the home's item
// lists (replaced each frame), every other key the names the model's two event lists give under their
// event id (merged in). The home screen holder refreshes it every frame. Main thread only.

namespace ql {

class GameData;
class HomeModelItem;

using ItemNameMap = std::map<int32_t, std::set<String>>;

// The process's map.
ItemNameMap& itemNameMap();

// Gathers the row names of every list into one set and stores it under key 0 (null rows are skipped).
// With `signature`, the rows are fingerprinted first: when they are the rows of the last call (same rows,
// same order) and key 0 exists, nothing is rebuilt, so a steady frame allocates nothing; the fingerprint
// of this call is stored back.
void collectItemNames(ItemNameMap& map, const std::vector<const std::vector<const GameData*>*>& lists,
                      uint64_t* signature = nullptr);
// Merges the names of both event lists into the map under each event's id; an event without a row or
// with an id of 0 or below (key 0 is the home's own set) adds nothing.
void mergeItemNames(ItemNameMap& map, const std::vector<std::unique_ptr<HomeModelItem>>& first,
                    const std::vector<std::unique_ptr<HomeModelItem>>& second);

} // namespace ql
