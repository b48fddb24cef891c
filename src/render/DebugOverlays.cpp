/*
 * Installs the font provider before either overlay is enabled, with its own copy of the path
 * because the font is read only when the provider is called; disabling leaves the provider
 * installed.
 */
#include "render/DebugOverlays.h"

#include <memory>

#include "render/BitmapFont.h"
#include "render/device/LogOverlay.h"
#include "render/device/StatsOverlay.h"

namespace ql {

void enableDebugOverlays(const std::string& fontPath, const std::string& header) {
    setOverlayFontProvider([fontPath](ql3dContext&) -> std::shared_ptr<OverlayFont> {
        std::shared_ptr<BitmapFont> font = readBitmapFont(fontPath);
        return font;
    });
    setStatsEnabled(true);
    LogOverlay::instance().setHeader(header);
    LogOverlay::instance().setEnabled(true);
}

void disableDebugOverlays() {
    setStatsEnabled(false);
    LogOverlay::instance().setEnabled(false);
}

} // namespace ql
