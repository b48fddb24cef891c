#include "app/GameConfig.h"

#include "render/ScreenMetrics.h"

namespace ql {

float GameConfig::scaledHeightA() const { return static_cast<float>(getScreenHeight()) / 768.0f * 20.0f; }

} // namespace ql
