#pragma once

// Two of the platform shell's listener interfaces that the game instance implements (the third is the
// alert listener, IAlertListener in app/NativeUi.h).

namespace ql {

// The shell's queries and its one notice: the game answers no to the three queries and ignores the notice.
class IShellQueryListener {
public:
    virtual ~IShellQueryListener() = default;
    virtual bool shellQueryA() = 0;
    virtual bool shellQueryB() = 0;
    virtual bool shellQueryC() = 0;
    virtual void shellNotice() = 0;
};

// The player's consent as the shell reports it: given and renewed both record the consent (the game
// instance's markConsent); the pending report changes nothing.
class IConsentListener {
public:
    virtual ~IConsentListener() = default;
    virtual void onConsentGiven() = 0;
    virtual void onConsentPending() = 0;
    virtual void onConsentRenewed() = 0;
};

} // namespace ql
