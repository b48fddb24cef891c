#pragma once

#include <string>
#include <string_view>

namespace ql {

// The desktop's link handler: hands a link to the program that opens links for the user (xdg-open),
// started directly with the link as its one argument (no shell reads the text). Only https links and the
// game's own scheme are handed on; anything else is refused.
class LinkOpener {
public:
    // The program that opens links: QL_LINK_OPENER when the environment names one (the tests name a
    // program that opens nothing), else xdg-open. It is looked up on PATH.
    LinkOpener();
    explicit LinkOpener(std::string program) : program_(std::move(program)) {}

    // Whether the link is one this handler hands on: https or the game's own scheme, with no control
    // character or space in it.
    static bool accepts(std::string_view url);

    // Starts the program with the link; the program is not waited for (its exit is collected on a thread
    // of its own). False when the link is refused or the program cannot be started.
    bool open(std::string_view url) const;

    const std::string& program() const { return program_; }

private:
    std::string program_;
};

} // namespace ql
