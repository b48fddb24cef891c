/*
 * Formats failure texts in two passes, one to measure and one to write, and hands a rejected
 * document's text to reportError under its name or a placeholder.
 */
#include "json/gltf/GltfReport.h"

#include <cstdarg>
#include <cstdio>

#include "core/Log.h"
#include "json/gltf/GltfTexts.h"

namespace ql {

std::string gltfFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // Measuring uses up the first argument list, so the writing pass needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

void reportGltfFailure(const std::string& sourceName, const std::string& message) {
    const std::string text = gltfFormat(gltf_texts::kReportFormat,
                                        sourceName.empty() ? gltf_texts::kUnnamedDocument : sourceName.c_str(),
                                        message.c_str());
    reportError(text.c_str(), false);
}

} // namespace ql
