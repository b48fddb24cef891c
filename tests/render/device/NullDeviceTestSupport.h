#pragma once

#include <memory>

#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

// A fresh null device, typed so that its recorded calls can be read.
inline std::shared_ptr<NullContext> makeNull() {
    return std::static_pointer_cast<NullContext>(createNullContext());
}

} // namespace ql
