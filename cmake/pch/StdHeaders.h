// The standard headers most of the code includes, precompiled once per build variant and reused by every
// target (cmake/Engine.cmake). Only standard C++ headers belong here: a third-party or POSIX header would
// reach every file of the project. A file still includes what it uses; this list only saves parse time.
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
