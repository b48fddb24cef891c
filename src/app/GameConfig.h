#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The game configuration that the shell creates at start-up and hands to GameInstance::start: a set of
// values the platform code reads. The game instance's frame interval is 1 / frameRate().

namespace ql {

class ConfigBase {
public:
    // Both constructors start from the reset state: four ints 0, four empty texts, an empty text list (a
    // copy takes none of the other's values).
    ConfigBase() { resetBase(); }
    ConfigBase(const ConfigBase& /*other*/) { resetBase(); }
    ConfigBase& operator=(const ConfigBase&) = delete;
    virtual ~ConfigBase() = default;
    virtual float configA() const = 0;
    virtual float configB() const = 0;
    virtual float scaledHeightA() const { return 0.0f; }
    virtual float scaledHeightB() const { return 0.0f; }
    virtual float configC() const { return 1.0f; }
    virtual float configD() const { return 1.0f; }
    virtual float configE() const { return 1.0f; }
    virtual float frameRate() const { return 60.0f; }
    virtual int configG() const { return 0; }
    virtual float forwardedValue() const { return 0.0f; }

    // The base's own values (index 0 to 3; another index gives 0 / the empty text).
    int32_t baseInt(int index) const { return index >= 0 && index < 4 ? ints_[index] : 0; }
    const String& baseText(int index) const {
        static const String kNone;
        return index >= 0 && index < 4 ? texts_[index] : kNone;
    }
    const std::vector<String>& baseTexts() const { return list_; }
    void setBaseInt(int index, int32_t value) {
        if (index >= 0 && index < 4) {
            ints_[index] = value;
        }
    }
    void setBaseText(int index, const String& text) {
        if (index >= 0 && index < 4) {
            texts_[index] = text;
        }
    }
    void addBaseText(const String& text) { list_.push_back(text); }

private:
    void resetBase() {
        for (int i = 0; i < 4; ++i) {
            ints_[i] = 0;
            texts_[i] = String();
        }
        list_.clear();
    }

    int32_t ints_[4] = {0, 0, 0, 0};
    String texts_[4];
    std::vector<String> list_;
};

class GameConfig : public ConfigBase {
public:
    float configA() const override { return 0.8f; }
    float configB() const override { return 21.0f; }
    // The screen height (pixels, as the game last laid its stage out) / 768 x 20, taken when asked.
    float scaledHeightA() const override;
    float scaledHeightB() const override { return scaledHeightA(); }
    float configC() const override { return 0.3f; }
    float configD() const override { return 1.0f; }
    float configE() const override { return 1.3f; }
    float frameRate() const override { return 60.0f; }
    int configG() const override { return 0; }
    // The delegate's own forwardedValue when a delegate is set, else 0. A chain of delegates that comes
    // back to a configuration already asked (itself, or one further up the chain) answers 0 there instead
    // of asking round the loop for ever.
    float forwardedValue() const override;
    void setDelegate(const ConfigBase* delegate) { delegate_ = delegate; }

private:
    const ConfigBase* delegate_ = nullptr;
};

} // namespace ql
