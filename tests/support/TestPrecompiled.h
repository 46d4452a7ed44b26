// The headers nearly every test program parses, precompiled once and reused
// by all of them: GoogleTest, the standard library, Lua, the engine and the
// script host. A test still includes what it uses.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lua.hpp"

#include "engine/veng.h"
#include "runtime/BindingFrame.h"
#include "script/LuaEngine.h"
