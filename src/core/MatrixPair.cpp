/*
 * Builds the record with both matrices already allocated, so neither pointer starts null.
 */
#include "core/MatrixPair.h"

namespace ql {

MatrixPair::MatrixPair(int64_t firstValue, int64_t secondValue)
    : first(firstValue), second(secondValue), firstMatrix(std::make_unique<Matrix4>()),
      secondMatrix(std::make_unique<Matrix4>()) {}

} // namespace ql
