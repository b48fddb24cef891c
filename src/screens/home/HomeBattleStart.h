#pragma once

#include <cstdint>
#include <memory>

// The home screen's battle start (HomeLayoutScreen::startBattle, screens/home/HomeBattleStart.cpp) and
// the pieces it shares. Main thread only.

namespace ql {

class LocalStartMessage;

// The player's map position: the count of the home model's entry 20 (0 without it).
int32_t currentMapIndex();
// Begins the battle on the device a local start describes (its game mode, seed, arena and the characters
// the start registered); the message manager's local-start handler, installed with the home screen.
void beginLocalBattle(std::unique_ptr<LocalStartMessage> start);
// Makes beginLocalBattle the message manager's local-start handler.
void installLocalBattleStart();

} // namespace ql
