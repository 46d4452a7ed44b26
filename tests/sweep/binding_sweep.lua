-- Calls every function the launched state registers with hostile arguments.
--
-- Run by BindingSweepTest after the full launch, as a chunk given the C++
-- helpers `probe` (the table described in BindingSweepTest.cpp), the shard to
-- run and the shard count. Returns the number of functions and of calls.
--
-- What is swept is read from the state, never listed: every function
-- reachable from the globals and from the class metatables in the registry,
-- except LuaJIT's own library functions (the probe knows their C
-- addresses). A module that lands is swept as soon as the launch registers it.
local probe, shard, shards = ...

-- Functions that end the process, block, start processes or reach a network
-- are never called with what the sweep makes up. Each is either called only
-- with loopback addresses and paths inside the work directory (`lists`), or
-- not at all (`lists` nil). Keys are "<Lua class>:<name>" or the dotted path
-- of a function outside a class.
local loopbackUrl = 'http://127.0.0.1:9/sweep'
local confined = {
  ['cc.Application:run'] = { why = 'runs the main loop until the client ends' },
  ['cc.Director:mainLoop'] = { why = 'draws a frame and runs every script handler the sweep left registered' },
  ['cc.Director:end'] = { why = 'ends the main loop, and with it the process' },
  ['cc.Director:endToLua'] = { why = 'ends the main loop, and with it the process' },
  ['cc.Application:openURL'] = { why = 'hands a URL to the desktop: another process, and the network' },
  ['CTools:openAndroidWebView'] = { why = 'opens a URL in a browser: another process, and the network' },
  ['IClientSocket:Connect'] = {
    why = 'reaches the address it is given, and blocks up to its time-out',
    lists = function(v)
      local lists = {}
      for _, port in ipairs({ 0, 1, 9, -1, 65536, 0 / 0, 1 / 0, 2 ^ 31, 1e300, '', 'x' }) do
        lists[#lists + 1] = { '127.0.0.1', port }
        lists[#lists + 1] = { '127.0.0.1', port, 0 }
      end
      for _, x in ipairs(v) do lists[#lists + 1] = { '127.0.0.1', 9, x } end
      return lists
    end,
  },
  ['CDownLoad:sumbitTask'] = {
    why = 'downloads from the URL it is given, then unpacks, starts or closes by its mark',
    lists = function(v)
      local lists = {}
      for _, x in ipairs(v) do
        lists[#lists + 1] = { loopbackUrl, x }
        lists[#lists + 1] = { loopbackUrl, 'sweep/target', x }
        lists[#lists + 1] = { loopbackUrl, 'sweep/target', 'ucp', x }
      end
      return lists
    end,
  },
  -- The network modules' requests, once registered: loopback only.
  ['cc.WebSocket:create'] = {
    why = 'opens a connection to the URL it is given',
    lists = function(v)
      local lists = {}
      for _, x in ipairs(v) do lists[#lists + 1] = { 'ws://127.0.0.1:9/sweep', x } end
      return lists
    end,
  },
  ['cc.WebSocket:new'] = { why = 'as create; create covers the same constructor' },
  ['cc.XMLHttpRequest:open'] = {
    why = 'names the URL that send reaches',
    lists = function(v)
      local lists = {}
      for _, x in ipairs(v) do
        lists[#lists + 1] = { 'GET', loopbackUrl, x }
        lists[#lists + 1] = { x, loopbackUrl }
      end
      return lists
    end,
  },
  ['cc.XMLHttpRequest:send'] = { why = 'reaches the URL open named; only ever sent after a loopback open' },
  ['cc.AssetsManager:update'] = { why = 'downloads from the package URL the script set' },
  ['cc.AssetsManager:checkUpdate'] = { why = 'downloads from the version URL the script set' },
  ['cc.AssetsManagerEx:update'] = { why = 'downloads from the manifest URL the script set' },
  ['cc.AssetsManagerEx:checkUpdate'] = { why = 'downloads from the manifest URL the script set' },
}

-- The values of the argument lists: every Lua type, the edges of numbers,
-- strings and tables, and tables whose metamethods raise.
local function deepTable(depth)
  local t = {}
  for _ = 1, depth do t = { t, x = t } end
  return t
end
local cyclic = {}
cyclic[1], cyclic.x, cyclic.y, cyclic.width, cyclic.r = cyclic, cyclic, cyclic, cyclic, cyclic
local large = {}
for i = 1, 5000 do large[i] = i end
for i = 1, 500 do large['k' .. i] = i end
local raising = setmetatable({}, {
  __index = function() error('__index raised') end,
  __len = function() error('__len raised') end,
  __newindex = function() error('__newindex raised') end,
})
local co = coroutine.create(function() end)

local values = {
  false, true, 0, -1, 0 / 0, 1 / 0, -1 / 0, 2 ^ 31, -2 ^ 31 - 1, 2 ^ 32, 2 ^ 53, 1e300, -1e300, 0.5,
  '', string.rep('x', 70000), 'a\0b', '\255\254\192\128', '-1', 'nan',
  {}, large, deepTable(100000), cyclic, raising, { 1, 'a', {}, x = 0 / 0, [1e300] = 1 },
  print, function() error('handler raised') end, co, probe.lightuserdata,
}

-- Objects the tests of self and of object arguments meet.
local function newNode()
  local ok, n = pcall(function() return cc.Node:create() end)
  return ok and n or nil
end

local function destroyedRef()
  local n = newNode()
  probe.drain()  -- the pool's reference was the only one: the node is gone
  return n
end

local registry = debug.getregistry()

local function isA(object, cls)
  if type(object) ~= 'userdata' then return false end
  local mt, seen = getmetatable(object), 0
  while mt and seen < 64 do
    if mt == cls then return true end
    mt, seen = getmetatable(mt), seen + 1
  end
  return false
end

-- A plain (not reference counted) class: new and delete, and no retain.
local function destroyedPlain(classes)
  for _, c in ipairs(classes) do
    local t = c.table
    if rawget(t, 'new') and rawget(t, 'delete') and not t.retain then
      local ok, object = pcall(t.new, t)
      if ok and isA(object, t) and pcall(t.delete, object) then return object end
    end
  end
  return nil
end

-- Every function reachable from the globals and the registry's class
-- metatables (registered_functions.lua).
local found = dofile(debug.getinfo(1, 'S').source:match('^@(.*/)') .. 'registered_functions.lua')(probe)
local functions, classes, ownersOf, className = found.functions, found.classes, found.ownersOf, found.className

-- The class events and collectors end objects: they run after everything else.
local ending = { ['.collector'] = true, __gc = true, __index = true, __newindex = true, __call = true,
  delete = true }
table.sort(functions, function(a, b)
  local ea, eb = ending[a.key] and 1 or 0, ending[b.key] and 1 or 0
  if ea ~= eb then return ea < eb end
  return a.name < b.name
end)

local foreignPlainDestroyed = destroyedPlain(classes)

-- The argument lists every function is called with.
local function hostileLists()
  local lists = { {} }
  for _, v in ipairs(values) do
    lists[#lists + 1] = { v }
    lists[#lists + 1] = { v, v }
    lists[#lists + 1] = { v, v, v, v }
    lists[#lists + 1] = { 1, v }
    lists[#lists + 1] = { 1, 1, v }
  end
  local extra = {}
  for i = 1, 12 do extra[i] = i end
  lists[#lists + 1] = extra
  lists[#lists + 1] = { nil, nil, 1 }
  return lists
end
local lists = hostileLists()

-- Objects `new` made belong to the script that called it (tolua++'s
-- contract): the sweep deletes them once the function's calls are done.
local made = {}
local function keep(ok, object)
  if ok and type(object) == 'userdata' then made[#made + 1] = object end
  return ok, object
end
local function deleteMade()
  for i = #made, 1, -1 do
    local object = made[i]
    made[i] = nil
    local delete = object.delete
    if type(delete) == 'function' then pcall(delete, object) end
  end
end

-- A live object of `cls`, made by its own creators; nil when none makes one.
local function instanceOf(cls)
  for _, creator in ipairs({ 'create', 'new', 'getInstance' }) do
    local f = rawget(cls, creator)
    if type(f) == 'function' then
      local ok, object = probe.call(creator, f, cls)
      if creator == 'new' then keep(ok, object) end
      if ok and isA(object, cls) then return object end
    end
  end
  return nil
end

local function listLength(list)
  local n = 0
  for i in pairs(list) do
    if type(i) == 'number' and i > n then n = i end
  end
  return n
end

-- Objects of unrelated classes for the test of a member's self: a scene
-- object, the engine's singletons, a message stream and a plain object.
local foreignClasses = { 'cc.Sprite', 'cc.Node', 'cc.Scheduler', 'cc.Director', 'CNetStream', 'CFileTools',
  'cc.EventListenerPhysicsContact' }

-- Objects that are no object of any class `fn` is registered in: live ones
-- of the classes above, and ended ones.
local function foreignSelves(fn)
  local selves = {}
  local function foreign(object)
    for _, owner in ipairs(ownersOf[fn.f] or {}) do
      if isA(object, owner) then return false end
    end
    return true
  end
  for _, name in ipairs(foreignClasses) do
    local cls = rawget(registry, name)
    local object = type(cls) == 'table' and instanceOf(cls) or nil
    if object and foreign(object) then selves[#selves + 1] = object end
  end
  for _, object in ipairs({ destroyedRef() or false, foreignPlainDestroyed or false }) do
    if object then selves[#selves + 1] = object end
  end
  return selves
end

-- The lists a member took with an object of its own class as self: at most
-- `limit`, one of each length first.
local function memberLists(tookSelf, limit)
  local chosen, lengths, later = {}, {}, {}
  for index, list in ipairs(lists) do
    if tookSelf[index] then
      local n = listLength(list)
      if not lengths[n] then
        lengths[n] = true
        chosen[#chosen + 1] = index
      else
        later[#later + 1] = index
      end
    end
  end
  for _, index in ipairs(later) do
    if #chosen >= limit then break end
    chosen[#chosen + 1] = index
  end
  while #chosen > limit do chosen[#chosen] = nil end
  return chosen
end

-- Members that, given any argument, do nothing at all and read no object:
-- only their calls without arguments must refuse a foreign self.
local readsNoSelfGivenArguments = { ['cc.XMLHttpRequest:abort'] = true }

local function isMember(fn)
  if fn.key:find('^__') or fn.key:find('^%.') or fn.key == 'new' then return false end
  for _, owner in ipairs(ownersOf[fn.f] or {}) do
    local name = className(owner)
    if name and probe.onTheClass[name .. ':' .. fn.key] then return false end
  end
  return true
end

local function callWith(fn, first, list, n)
  if fn.key == 'new' then
    if first == nil then return keep(probe.call(fn.name, fn.f, unpack(list, 1, n))) end
    return keep(probe.call(fn.name, fn.f, first, unpack(list, 1, n)))
  end
  if first == nil then return probe.call(fn.name, fn.f, unpack(list, 1, n)) end
  return probe.call(fn.name, fn.f, first, unpack(list, 1, n))
end

local calls, swept = 0, 0
for index, fn in ipairs(functions) do
  if (index - 1) % shards == shard then
    swept = swept + 1
    local rule = confined[fn.name]
    if rule then
      if rule.lists then
        for _, list in ipairs(rule.lists(values)) do
          local n = listLength(list)
          callWith(fn, nil, list, n)
          if fn.owner then
            callWith(fn, fn.owner, list, n)
            local self = instanceOf(fn.owner)
            if self then callWith(fn, self, list, n) end
          end
          calls = calls + 3
        end
      end
    else
      -- As a plain function, as a static (the class table first), and as a
      -- member of a live object of its class.
      local firsts, asSelf = { false }, nil
      if fn.owner then
        firsts[#firsts + 1] = fn.owner
        local self = instanceOf(fn.owner)
        if self then
          firsts[#firsts + 1] = self
          asSelf = #firsts
        end
      end
      local tookSelf = {}
      for at, first in ipairs(firsts) do
        for index, list in ipairs(lists) do
          local ok = callWith(fn, first or nil, list, listLength(list))
          if ok and at == asSelf then tookSelf[index] = true end
          calls = calls + 1
        end
      end
      -- A member given an object of another class as self, with arguments
      -- its own class takes, must refuse the self rather than return: it
      -- would read or write an object it does not know. Class events and
      -- collectors take any object, and what the descriptions call on the
      -- class table takes none.
      if asSelf and isMember(fn) then
        local taken = memberLists(tookSelf, 6)
        if readsNoSelfGivenArguments[fn.name] then
          for i = #taken, 1, -1 do
            if listLength(lists[taken[i]]) > 0 then table.remove(taken, i) end
          end
        end
        if #taken > 0 then
          for _, foreign in ipairs(foreignSelves(fn)) do
            local returned = nil
            for _, index in ipairs(taken) do
              local list = lists[index]
              if probe.call(fn.name, fn.f, foreign, unpack(list, 1, listLength(list))) then
                returned = returned or listLength(list)
              end
              calls = calls + 1
            end
            if returned then
              local ok, class = pcall(tolua.type, foreign)
              probe.fault(fn.name .. ': returned with a self of class ' .. tostring(ok and class or '?') ..
                ' and ' .. returned .. ' arguments its own class takes')
            end
          end
        end
      end
      -- Self that is not a live object of the class.
      local node = newNode()
      local selves = { 0, 'self', node, destroyedRef(), foreignPlainDestroyed or false, probe.lightuserdata }
      for _, self in ipairs(selves) do
        for _, list in ipairs({ {}, { 0 }, { '' }, { node } }) do
          probe.call(fn.name, fn.f, self, unpack(list, 1, #list))
          calls = calls + 1
        end
      end
      probe.call(fn.name, fn.f, nil, 0)
    end
    deleteMade()
    probe.drain()
    if swept % 100 == 0 then collectgarbage() end
  end
end
collectgarbage()
probe.drain()
return #functions, swept, calls
