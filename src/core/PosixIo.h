#pragma once

#include <cstddef>

namespace ql {

// Writes all `length` bytes to the file descriptor, continuing after short writes and interrupted calls.
// False on any other failure (errno tells which); the bytes written before it stay written.
bool writeAllToFd(int fd, const void* bytes, size_t length);

} // namespace ql
