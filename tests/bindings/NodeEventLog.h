// A prelude for tables of node events heard by Lua handlers.
//
// watch(n, name) names n and registers a handler that logs each of its
// events as "<name> <event>" and then runs hooks["<name> <event>"], once, if
// set; node(name) and newScene(name) make a watched cc.Node and cc.Scene.
// heard(name) is that node's events in order, joined by spaces; named(n) its
// name, or "nil" for no node; frame() runs one director frame (which drains
// the autorelease pool, so what nothing holds is gone after it).
#pragma once

#define BINDINGS_TEST_NODE_EVENT_LOG                                            \
    "local director = cc.Director:getInstance()\n"                              \
    "local events, hooks = {}, {}\n"                                            \
    "local function watch(n, name)\n"                                           \
    "  n:setName(name)\n"                                                       \
    "  n:registerScriptHandler(function(e)\n"                                   \
    "    local key = name .. ' ' .. e\n"                                        \
    "    events[#events + 1] = key\n"                                           \
    "    local hook = hooks[key]\n"                                             \
    "    if hook then hooks[key] = nil hook() end\n"                            \
    "  end)\n"                                                                  \
    "  return n\n"                                                              \
    "end\n"                                                                     \
    "local function node(name) return watch(cc.Node:create(), name) end\n"      \
    "local function newScene(name) return watch(cc.Scene:create(), name) end\n" \
    "local function heard(name)\n"                                              \
    "  local out = {}\n"                                                        \
    "  for _, key in ipairs(events) do\n"                                       \
    "    local who, what = key:match('^(%S+) (%S+)$')\n"                        \
    "    if who == name then out[#out + 1] = what end\n"                        \
    "  end\n"                                                                   \
    "  return table.concat(out, ' ')\n"                                         \
    "end\n"                                                                     \
    "local function named(n) return n and n:getName() or 'nil' end\n"           \
    "local function frame() director:mainLoop() end\n"
