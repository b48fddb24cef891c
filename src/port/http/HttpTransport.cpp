/*
 * Keeps the process-wide transfer settings and the installed transport factory, each behind its
 * own mutex, and checks request strings. Both values are copied in and out under their lock, so
 * callers get no reference into the shared state.
 */
#include "port/http/HttpTransport.h"

#include <mutex>

#include "port/http/CurlHttpTransport.h"

namespace ql {

namespace {

// This and the three accessors below hold function-local statics, built on first use, so a setter
// called while other globals are being initialised still finds them constructed.
std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

HttpTransportSettings& settingsValue() {
    static HttpTransportSettings settings;
    return settings;
}

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

HttpTransportFactory& factoryValue() {
    static HttpTransportFactory factory;
    return factory;
}

} // namespace

void setHttpTransportSettings(const HttpTransportSettings& settings) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    settingsValue() = settings;
}

HttpTransportSettings getHttpTransportSettings() {
    std::lock_guard<std::mutex> lock(settingsMutex());
    return settingsValue();
}

std::unique_ptr<IHttpTransport> createHttpTransport() {
    HttpTransportFactory factory;
    {
        // The copy lets the factory run with the lock released; one that calls
        // setHttpTransportFactory() itself would otherwise lock this non-recursive mutex twice.
        std::lock_guard<std::mutex> lock(factoryMutex());
        factory = factoryValue();
    }
    if (factory) {
        return factory();
    }
    return std::make_unique<CurlHttpTransport>();
}

void setHttpTransportFactory(HttpTransportFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    factoryValue() = std::move(factory);
}

bool isHttpsUrl(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    // The scheme alone (8 characters) is refused here, which also keeps the read of url[8] below
    // in range.
    if (url.size() <= kScheme.size()) {
        return false;
    }
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kScheme[i]) {
            return false;
        }
    }
    const char first = url[kScheme.size()];
    return first != '/' && first != '?' && first != '#';
}

bool isValidContentType(std::string_view type) {
    if (type.size() > 200) {
        return false;
    }
    for (char c : type) {
        // Bytes from 0x80 up fail either way: negative where char is signed, above 0x7e where it
        // is not. An empty type passes.
        if (c < 0x20 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

} // namespace ql
