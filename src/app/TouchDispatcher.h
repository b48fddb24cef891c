#pragma once

// The touch dispatcher lives with the display tree it feeds (ui/TouchDispatcher.h).
#include "ui/TouchDispatcher.h"
