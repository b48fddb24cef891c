#pragma once

// Operations over whole display subtrees.

namespace ql {

class DisplayObject;

// Marks `object` and everything below it disabled (dimmed) or enabled again. While disabling, an object
// whose colour transform adds a colour (the three add terms summing to more than 2) gets the grey of the
// same strength instead (each term their integer average), so a tinted part dims without its hue. A clip's
// instances are visited whether shown or not. Null does nothing.
void setDisabledRecursive(DisplayObject* object, bool on);

} // namespace ql
