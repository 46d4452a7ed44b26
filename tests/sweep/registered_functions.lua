-- What the sweeps call: every function reachable from the globals and from
-- the class metatables in the registry, except LuaJIT's own library
-- functions (probe.isLibraryFunction knows their C addresses), and the
-- probe's. Loaded by a sweep with dofile and called with its probe; answers
--   functions  each function once: { name, key, f, owner }, the owner being
--              the class table it was registered in (nil outside a class);
--   classes    each class table found: { name, table };
--   ownersOf   every class table each function is registered in;
--   className  the registered name of a class table (nil for another table).
return function(probe)
  local registry = debug.getregistry()

  local function className(t)
    local name = rawget(registry, t)
    if type(name) == 'string' and rawget(registry, name) == t then return name end
    return nil
  end

  -- Each function with the table it was found in. Tables are walked once;
  -- metatables are walked too.
  local functions, classes, visited = {}, {}, {}
  -- Every class table a function is registered in.
  local ownersOf = {}
  visited[probe] = true
  local function walk(t, path, owner)
    if visited[t] then return end
    visited[t] = true
    local cls = className(t)
    if cls then
      owner = cls
      classes[#classes + 1] = { name = cls, table = t }
    end
    local keys = {}
    for k in next, t do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    for _, k in ipairs(keys) do
      local v = rawget(t, k)
      local name = owner and (owner .. ':' .. tostring(k)) or (path and path .. '.' .. tostring(k) or tostring(k))
      if type(v) == 'function' then
        if not probe.isLibraryFunction(v) then
          functions[#functions + 1] = { name = name, key = tostring(k), f = v, owner = cls and t or nil }
          if cls then
            ownersOf[v] = ownersOf[v] or {}
            table.insert(ownersOf[v], t)
          end
        end
      elseif type(v) == 'table' then
        walk(v, owner and name or (path and path .. '.' .. tostring(k) or tostring(k)), nil)
      end
    end
    local mt = getmetatable(t)
    if type(mt) == 'table' then walk(mt, (path or owner or '?') .. '<mt>', nil) end
  end

  local seenFunction = {}
  walk(_G, nil, nil)
  for k, v in pairs(registry) do
    if type(k) == 'string' and type(v) == 'table' then walk(v, k, nil) end
  end
  -- A function reached twice is swept once.
  do
    local unique = {}
    for _, fn in ipairs(functions) do
      if not seenFunction[fn.f] then
        seenFunction[fn.f] = true
        unique[#unique + 1] = fn
      end
    end
    functions = unique
  end

  return { functions = functions, classes = classes, ownersOf = ownersOf, className = className }
end
