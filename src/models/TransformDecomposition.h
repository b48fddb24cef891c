#pragma once

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace ql {

// Splits an affine matrix (columns, translation in elements 12..14) into translation, rotation and scale.
// A negative determinant is moved into the x scale; a column of zero length gives scale 0 and is divided by
// 1; the quaternion is not normalised again. Every output is written.
void decomposeTransform(const Matrix4& matrix, Vector3& translation, Quaternion& rotation, Vector3& scale);

} // namespace ql
