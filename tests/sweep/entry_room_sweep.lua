-- Run by BindingSweepTest (EntryRoomSweep) after the full launch, as a chunk
-- given its probe. Answers a function to be called where the C stack holds
-- less than the deepest walk: it calls every registered C function once,
-- without arguments, and answers the names of those that did not refuse
-- with the nesting bound's error, sorted, one a line. Lua functions reach
-- the engine only through C functions, and a collector is left out: a
-- refused one would leave its object for good.
local probe = ...
local found = dofile(debug.getinfo(1, 'S').source:match('^@(.*/)') .. 'registered_functions.lua')(probe)
local refusal = 'stack overflow (calls into Lua nested deeper than 200)'
local swept = {}
for _, fn in ipairs(found.functions) do
  if debug.getinfo(fn.f, 'S').what == 'C' and fn.key ~= '.collector' and fn.key ~= '__gc' then
    swept[#swept + 1] = fn
  end
end

return function()
  local missed = {}
  for _, fn in ipairs(swept) do
    local ok, e = pcall(fn.f)
    if ok or type(e) ~= 'string' or not e:find(refusal, 1, true) then missed[#missed + 1] = fn.name end
  end
  return missed
end
