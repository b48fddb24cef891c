/*
 * Builds the 32-bit grid's shared template code, keeps its blend-mode stack in a function-local
 * static, and walks its fields for any visitor.
 */
#include "reflection/IntGrid.h"

#include "reflection/BasicGridImpl.h"
#include "reflection/FieldVisitor.h"

namespace ql {

// Matches the extern template declaration in the header, so files including it link to this one
// copy.
template class BasicGrid<int32_t, IntGridBlendMode>;

namespace {

Array<int>& intGridBlendStack() {
    static Array<int> stack;
    return stack;
}

} // namespace

void IntGridBlendMode::push(int mode) {
    intGridBlendStack().add(mode);
}

void IntGridBlendMode::pop() {
    Array<int>& stack = intGridBlendStack();
    if (stack.count() > 0) {
        stack.resize(stack.count() - 1);
    }
}

int IntGridBlendMode::top() {
    const Array<int>& stack = intGridBlendStack();
    return stack.count() > 0 ? stack.data()[stack.count() - 1] : 0;
}

int IntGridBlendMode::depth() {
    return intGridBlendStack().count();
}

IntGrid::~IntGrid() = default;

void IntGrid::describe(FieldVisitor& visitor) {
    width_ = visitor.visitInt(width_, grid_texts::kFieldWidth, 0);
    height_ = visitor.visitInt(height_, grid_texts::kFieldHeight, 0);
    edgeMode_ = visitor.visitInt(edgeMode_, grid_texts::kFieldEdgeMode, 0);
    visitor.visitIntArray(cells_, grid_texts::kFieldCells);
    // Must stay last: size and cells come from separate fields and can only be compared once both
    // are in.
    repairAfterRead();
}

} // namespace ql
