#pragma once

// One step of the home popup walk: the Kakao and LINE account bridges over their SDK stand-ins, with an
// account the device's owner signed in with: log-in and bind, friends, game messages, the session pause
// and log-out; the LINE kit's answers as the frames deliver them. Prints what happened (never a token),
// stamped `seconds`.
void runHomeTourPlatformAccounts(double seconds);
