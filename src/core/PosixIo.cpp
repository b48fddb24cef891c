#include "core/PosixIo.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace ql {

bool writeAllToFd(int fd, const void* bytes, size_t length) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t written = ::write(fd, next, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        next += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace ql
