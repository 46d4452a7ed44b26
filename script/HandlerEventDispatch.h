// What LuaEngine does with a handler event (a HandlerKind with its
// HandlerEventData): deliver_handler_event answers the handler's first
// result as an integer (0 for the armature's events, and when nothing was
// called); deliver_handler_event_with_results hands the data source
// questions' results (cell size, cell, cell count) to `callback`, which pops
// them, and answers 1, or 0 on an error or when nothing was called.
#pragma once

#include "engine/base/ScriptSupport.h"

int deliver_handler_event(veng::HandlerKind kind, veng::HandlerEventData* data);
int deliver_handler_event_with_results(veng::HandlerKind kind, veng::HandlerEventData* data, int resultCount,
                                       const veng::ScriptResultCallback& callback);
