// The headers most engine sources parse, precompiled once for the engine
// library's build. A source still includes what it uses; nothing here may
// pull in the OpenGL headers, whose order (GLEW first) the sources own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
