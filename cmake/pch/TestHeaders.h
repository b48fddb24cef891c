// The test programs' precompiled header: the standard headers and GoogleTest (cmake/Engine.cmake).
#pragma once
#include "StdHeaders.h"
#include <gtest/gtest.h>
