/*
 * Makes sure the item's clip file is registered before building the widget the popup takes over,
 * and gives the popup a callback that shares the captured pixels.
 */
#include "screens/ItemCapturePopup.h"

#include <string>
#include <vector>

#include "app/NativeUi.h"
#include "data/ResourceRegistry.h"
#include "ui/CapturePopup.h"
#include "ui/ClipFile.h"

namespace ql {

std::unique_ptr<CapturePopup> createItemCapturePopup(int32_t first, int32_t second) {
    const String file(kItemCaptureClipFile);
    if (!isClipFileRegistered(file)) {
        loadResourceFileNow(std::string(kItemCaptureClipFile));
    }
    // Stays null when the load did not register the file; the popup is then created without an
    // item.
    std::unique_ptr<ScalableWidget> item;
    if (isClipFileRegistered(file)) {
        item = std::make_unique<ScalableWidget>(file, String(kItemCaptureExport));
    }
    return std::make_unique<CapturePopup>(
        first, second, std::move(item), [](const String& name, int width, int height, std::vector<uint8_t> pixels) {
            shareImage(name, pixels.data(), width, height);
        });
}

} // namespace ql
