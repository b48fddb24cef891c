#pragma once

#include <map>
#include <mutex>
#include <string>

#include "port/keychain/Keychain.h"

namespace ql {

// A keychain held in memory only (tests, and the default until the program installs a file store).
class MemoryKeychain : public IKeychain {
public:
    bool read(const std::string& name, std::string& value) override;
    bool contains(const std::string& name) override;
    bool write(const std::string& name, const std::string& value) override;
    bool remove(const std::string& name) override;

    // Every entry forgotten.
    void clear();
    // Number of entries.
    size_t size();
    // Counts of the calls made so far (tests check what was asked).
    int readCount() const { return reads_; }
    int writeCount() const { return writes_; }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> entries_;
    int reads_ = 0;
    int writes_ = 0;
};

} // namespace ql
