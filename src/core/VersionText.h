#pragma once

namespace ql {

// Below 0, 0 or above 0 as version text a compares to b: numbers compared as numbers ("7.10" is above
// "7.9", leading zeros aside), other characters one by one; null texts count as empty.
int compareVersionTexts(const char* a, const char* b);

} // namespace ql
