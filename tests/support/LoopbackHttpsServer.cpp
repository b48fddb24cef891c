#include "LoopbackHttpsServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace ql::test {

namespace {

constexpr int kSocketTimeoutSeconds = 5;
// Upper bound of a scripted pause: if the test does not release it, the body goes on after 10 s.
constexpr int kPauseLimitMs = 10000;
constexpr size_t kMaxRequestBytes = 16384;
constexpr size_t kChunkBytes = 16384;
// Finished connection threads stay in the list until the destructor joins them, so this limits the
// connections over the server's whole life, not those open at one time.
constexpr size_t kMaxConnections = 512;

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is freed whether or not it was added.
bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Advances by what SSL_write reports, so a partial write continues where it stopped. A timeout or
// a closed connection ends it with false; a length of zero succeeds without a write.
bool writeAllTls(SSL* ssl, const char* data, size_t length) {
    while (length > 0) {
        const int chunk = static_cast<int>(length > kChunkBytes ? kChunkBytes : length);
        const int written = SSL_write(ssl, data, chunk);
        if (written <= 0) {
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

LoopbackHttpsServer::LoopbackHttpsServer() {
    // A client that hangs up must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (!makeCertificate() || !listen()) {
        return;
    }
    // The thread starts last, when the context and the listening socket it reads are in place.
    // After a failed setup no thread exists, which the destructor allows for with joinable().
    running_ = true;
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    // The flag goes up before the wake-up, so woken threads see it. releasePaused() then takes the
    // mutex, so a thread that has just tested its condition is already waiting when the
    // notification comes.
    stop_.store(true);
    releasePaused();
    // The accept thread appends to the connection list without a lock; it has to end before the
    // loop below walks the list.
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    for (std::thread& connection : connections_) {
        connection.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

bool LoopbackHttpsServer::makeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key && certificate;
    if (ok) {
        // The version field counts from zero: 2 means X.509 v3, which extensions require.
        X509_set_version(certificate, 2);
        // Process 1234 with a remainder of 57 gives serial 1234057, so processes with different
        // ids get different serials under the same issuer name.
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(::getpid()) * 1000 + (std::rand() % 1000));
        // Valid from an hour ago until a day from now, which leaves room for a small clock
        // difference.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_set_pubkey(certificate, key);
        // The key must be set by now, as the "hash" identifier is computed from it. The IP
        // alternative name matches the host in baseUrl(), which clients check. Signing comes last
        // because the signature covers the extensions.
        ok = addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
             addExtension(certificate, NID_ext_key_usage, "serverAuth") &&
             addExtension(certificate, NID_subject_key_identifier, "hash") &&
             addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1") &&
             X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    if (ok) {
        caFile_ = scratch_.file("loopback-ca.pem");
        FILE* out = std::fopen(caFile_.c_str(), "wb");
        ok = out && PEM_write_X509(out, certificate) == 1;
        if (out) {
            // Buffered bytes may reach the disk as late as fclose, so its result counts too.
            ok = std::fclose(out) == 0 && ok;
        }
    }
    SSL_CTX* context = ok ? SSL_CTX_new(TLS_server_method()) : nullptr;
    if (context) {
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        ok = SSL_CTX_use_certificate(context, certificate) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1 &&
             SSL_CTX_check_private_key(context) == 1;
        if (ok) {
            context_ = context;
        } else {
            SSL_CTX_free(context);
        }
    } else {
        ok = false;
    }
    // The context holds its own references to the certificate and key, so these are released on
    // success as well as on failure; both calls accept null.
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!ok) {
        error_ = "cannot make the server certificate";
    }
    return ok;
}

bool LoopbackHttpsServer::listen() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname below reads back which one, so
    // servers running side by side do not collide.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error_ = std::string("listen: ") + std::strerror(errno);
        return false;
    }
    port_ = ntohs(address.sin_port);
    return true;
}

std::string LoopbackHttpsServer::baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpsServer::serveFile(const std::string& path, const std::string& bytes) {
    HttpResponseScript response;
    response.body = bytes;
    setResponse(path, response);
}

void LoopbackHttpsServer::setResponse(const std::string& path, const HttpResponseScript& response) {
    std::lock_guard<std::mutex> lock(mutex_);
    responses_[path] = response;
}

void LoopbackHttpsServer::releasePaused() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing here clears the flag again: once released, later pauses pass without waiting.
        releaseFlag_ = true;
    }
    released_.notify_all();
}

int LoopbackHttpsServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requestCounts_.find(path);
    return it == requestCounts_.end() ? 0 : it->second;
}

ReceivedHttpRequest LoopbackHttpsServer::lastRequest(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = lastRequests_.find(path);
    return found != lastRequests_.end() ? found->second : ReceivedHttpRequest();
}

int LoopbackHttpsServer::totalRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalRequests_;
}

void LoopbackHttpsServer::acceptLoop() {
    while (!stop_.load()) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice the stop flag when no client connects.
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        // A client that goes silent fails the read or write after this time, so its thread can end
        // and be joined.
        timeval timeout{kSocketTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpsServer::serve(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    bool closeCleanly = false;
    if (ssl && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes && !stop_.load()) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        // A body announced by Content-Length follows the headers (bounded like the headers).
        const size_t headEnd = request.find("\r\n\r\n");
        ReceivedHttpRequest received;
        size_t bodyLength = 0;
        if (headEnd != std::string::npos) {
            // Keeps the line end of the last header, so the search for a value's end works for
            // that one too.
            std::string head = request.substr(0, headEnd + 2);
            std::string lower = head;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            auto headerValue = [&](const char* name) {
                const size_t at = lower.find(std::string("\r\n") + name + ":");
                if (at == std::string::npos) {
                    return std::string();
                }
                // Offsets found in the lowercased copy fit the original, which keeps the value's
                // case. The 3 covers CR, LF and the colon: for "content-type" the search starts 15
                // characters after the match.
                const size_t start = head.find_first_not_of(' ', at + 3 + std::strlen(name));
                const size_t end = head.find("\r\n", start);
                return start == std::string::npos || end == std::string::npos ? std::string() : head.substr(start, end - start);
            };
            received.contentType = headerValue("content-type");
            // A missing header yields an empty string, which strtoul turns into 0, so no body is
            // waited for.
            bodyLength = std::min<size_t>(std::strtoul(headerValue("content-length").c_str(), nullptr, 10), kMaxRequestBytes);
            // The last read of the headers may have brought the start of the body along.
            received.body = request.substr(headEnd + 4);
            while (received.body.size() < bodyLength && !stop_.load()) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                received.body.append(buffer, static_cast<size_t>(n));
            }
        }
        std::string path;
        const size_t firstSpace = request.find(' ');
        if (firstSpace != std::string::npos) {
            received.method = request.substr(0, firstSpace);
        }
        const size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : request.find(' ', firstSpace + 1);
        if (secondSpace != std::string::npos) {
            // "GET /a?x=1 HTTP/1.1" gives the path "/a?x=1". Requests are counted under that full
            // text, so requestCount("/a") leaves this one out even when the script of "/a" answers
            // it.
            path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        }
        HttpResponseScript response;
        response.status = 404;
        response.body = "not found";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++totalRequests_;
            ++requestCounts_[path];
            lastRequests_[path] = received;
            auto it = responses_.find(path);
            if (it == responses_.end() && path.find('?') != std::string::npos) {
                it = responses_.find(path.substr(0, path.find('?'))); // a query the script did not name
            }
            if (it != responses_.end()) {
                // Works on a copy, so the lock is not held while sending and the test may replace
                // the script meanwhile.
                response = it->second;
            }
        }
        if (response.delayBeforeHeadersMs > 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Waits for the stop flag alone: releasePaused() does not shorten this delay.
            released_.wait_for(lock, std::chrono::milliseconds(response.delayBeforeHeadersMs), [this] { return stop_.load(); });
        }
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) +
                           "\r\nConnection: close\r\n";
        if (response.sendContentLength) {
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        }
        head += "\r\n";
        bool ok = !stop_.load() && writeAllTls(ssl, head.data(), head.size());
        size_t sent = 0;
        const size_t total = response.body.size();
        while (ok && sent < total) {
            if (sent == response.pauseAfterBytes) {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait_for(lock, std::chrono::milliseconds(kPauseLimitMs),
                                   [this] { return releaseFlag_ || stop_.load(); });
                // Without this the loop would meet the same position again and never get past it.
                // A drop at the same position takes effect on the next round.
                response.pauseAfterBytes = HttpResponseScript::kNever;
                continue;
            }
            if (sent == response.dropAfterBytes) {
                ok = false;
                break;
            }
            // Chunks are cut at the next pause or drop point, so the equality tests above hit it
            // exactly. A body of 40000 bytes with a pause after 20000 goes out as 16384 and 3616,
            // then the pause, then 16384 and 3616.
            size_t limit = total;
            if (response.pauseAfterBytes != HttpResponseScript::kNever && sent < response.pauseAfterBytes) {
                limit = std::min(limit, response.pauseAfterBytes);
            }
            if (response.dropAfterBytes != HttpResponseScript::kNever && sent < response.dropAfterBytes) {
                limit = std::min(limit, response.dropAfterBytes);
            }
            const size_t n = std::min(limit - sent, kChunkBytes);
            ok = writeAllTls(ssl, response.body.data() + sent, n);
            sent += ok ? n : 0;
        }
        // SSL_shutdown sends the TLS closing alert, by which a client can tell a finished answer
        // from a cut one. A scripted drop leaves it out, even when its position lies at or past
        // the body's end.
        closeCleanly = ok && response.dropAfterBytes == HttpResponseScript::kNever;
    }
    if (ssl) {
        if (closeCleanly) {
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace ql::test
