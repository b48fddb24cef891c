#pragma once

#include <functional>
#include <string>

#include "app/GameInstance.h"

// The particle-effect library the game's start loads: the content's effect library, handed to the battles as
// the source of their particle effects while it lives. `loaded` hears the number of definitions of each load.
ql::GameInstance::ParticleLibraryMaker makeParticleLibraryMaker(const std::string& contentDir,
                                                                std::function<void(size_t definitions)> loaded);
