#pragma once

#include <cstdint>
#include <memory>

#include "core/Matrix4.h"

// A record of two values and two matrices that it owns (each identity when made), with a flag. The camera
// set-up of the 3-D views keeps one per view.

namespace ql {

struct MatrixPair {
    MatrixPair(int64_t first, int64_t second);

    int64_t first;
    int64_t second;
    std::unique_ptr<Matrix4> firstMatrix;
    std::unique_ptr<Matrix4> secondMatrix;
    bool flag = false;
};

} // namespace ql
