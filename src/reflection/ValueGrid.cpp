/*
 * Restores and writes a grid of 64-bit cells, through a FieldVisitor walk or a JSON object, on top
 * of the operations inherited from BasicGrid. The two ways in treat bad sizes differently: visit
 * reads everything and then has the result repaired, while fromJson refuses the size before it
 * touches the cells. The blend-mode stack lives here too, as one list for the whole process.
 */
#include "reflection/ValueGrid.h"

#include "json/JsonNode.h"
#include "reflection/BasicGridImpl.h"
#include "reflection/FieldVisitor.h"

namespace ql {

template class BasicGrid<int64_t, GridBlendMode>;

namespace {

Array<int>& valueGridBlendStack() {
    static Array<int> stack;
    return stack;
}

} // namespace

void GridBlendMode::push(int mode) {
    valueGridBlendStack().add(mode);
}

void GridBlendMode::pop() {
    Array<int>& stack = valueGridBlendStack();
    if (stack.count() > 0) {
        stack.resize(stack.count() - 1);
    }
}

int GridBlendMode::top() {
    const Array<int>& stack = valueGridBlendStack();
    return stack.count() > 0 ? stack.data()[stack.count() - 1] : 0;
}

int GridBlendMode::depth() {
    return valueGridBlendStack().count();
}

ValueGridBase::~ValueGridBase() = default;

void ValueGridBase::visit(FieldVisitor& visitor) {
    width_ = visitor.visitInt(width_, grid_texts::kFieldWidth, 0);
    height_ = visitor.visitInt(height_, grid_texts::kFieldHeight, 0);
    edgeMode_ = visitor.visitInt(edgeMode_, grid_texts::kFieldEdgeMode, 0);
    visitor.visitInt64Array(cells_, grid_texts::kFieldCells);
    // Has to follow the last field: size and cell count can be compared once both are read.
    repairAfterRead();
}

ValueGrid::~ValueGrid() = default;

std::unique_ptr<ValueGrid> ValueGrid::clone() const {
    auto copy = std::make_unique<ValueGrid>();
    copy->copyFrom(*this);
    return copy;
}

bool ValueGrid::fromJson(const JsonObject& object) {
    const int w = object.getInt(grid_texts::kJsonWidth, 0);
    const int h = object.getInt(grid_texts::kJsonHeight, 0);
    const int left = object.getInt(grid_texts::kJsonLeft, 0);
    const int right = object.getInt(grid_texts::kJsonRight, 0);
    const int top = object.getInt(grid_texts::kJsonTop, 0);
    const int bottom = object.getInt(grid_texts::kJsonBottom, 0);
    edgeMode_ = kGridEdgeIgnore;

    bool sizesOk = true;
    if (left < 0 || right < 0 || top < 0 || bottom < 0) {
        reportError(String::format(grid_texts::kBadMargins, left, right, top, bottom));
        sizesOk = false;
    }
    // Added in 64 bits, so that large margins cannot wrap around before checkSize sees the sum.
    const int64_t fullWidth = static_cast<int64_t>(left) + w + right;
    const int64_t fullHeight = static_cast<int64_t>(top) + h + bottom;
    if (!sizesOk || !checkSize(w, h) || !checkSize(fullWidth, fullHeight)) {
        width_ = 0;
        height_ = 0;
        cells_.clear();
        return false;
    }

    const JsonArray* data = object.getArray(grid_texts::kJsonData, true);
    const int wanted = w * h;
    const int given = data != nullptr ? data->size() : 0;
    if (given != wanted) {
        reportError(String::format(grid_texts::kCellCountMismatch, w, h, given));
    }
    const int64_t first = given > 0 ? data->getInt64(0, 0) : 0;
    resize(static_cast<int>(fullWidth), static_cast<int>(fullHeight), first);
    int64_t* cells = cells_.data();
    for (int r = 0; r < h; ++r) {
        // With left 1, top 1, right 0 and a 2 × 2 block, fullWidth is 3 and the first data row
        // starts at cell 1 + 3 * 1 = 4.
        int64_t* row = cells + left + fullWidth * (top + r);
        for (int c = 0; c < w; ++c) {
            const int index = r * w + c;
            // Surplus values are never read, as index stays below w * h; missing ones overwrite
            // the margin fill with 0.
            row[c] = index < given ? data->getInt64(index, 0) : 0;
        }
    }
    edgeMode_ = kGridEdgeIgnore;
    return true;
}

void ValueGrid::toJson(JsonObject& object) const {
    object.addInt(grid_texts::kJsonWidth, width_);
    object.addInt(grid_texts::kJsonHeight, height_);
    object.addInt64Array(grid_texts::kJsonData, &cells_);
}

// A stored 0 counts as no value here, so the result is 0 just when the origin is 0 too.
int64_t ValueGrid::getOrOrigin(int x, int y) const {
    const int64_t value = get(x, y);
    return value != 0 ? value : get(0, 0);
}

} // namespace ql
