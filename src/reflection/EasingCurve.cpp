#include "reflection/EasingCurve.h"

namespace ql {

EasingCurve::~EasingCurve() = default;
VectorEasingCurve::~VectorEasingCurve() = default;

} // namespace ql
