#pragma once

#include <cstdint>
#include <memory>

// The capture popup of an item with two values: its item is an export of the main clip file (loaded first
// when it is not), and its capture goes to the platform's share sheet. Main thread.

namespace ql {

class CapturePopup;

inline constexpr const char kItemCaptureClipFile[] = "ui/main.qc";
inline constexpr const char kItemCaptureExport[] = "reward_item";

std::unique_ptr<CapturePopup> createItemCapturePopup(int32_t first, int32_t second);

} // namespace ql
