-- Raises every kind of delivery the engine makes to a script with a handler
-- that does one hostile thing to what the engine is busy with.
--
-- Run by ReentrancySweepTest after the full launch, on a headless stage, as a
-- chunk given the C++ helpers `probe` (frame, step, press, move, scroll, key,
-- type, accelerate, animate, home, wait, clock, begin, fault), the shard to
-- run and the shard count.
-- Returns the number of cases run.
--
-- A case is one delivery kind (`kinds`) with one hostile action (`actions`).
-- Each case runs in a scene of its own pushed over the root scene:
--
--   scene
--     parent
--       object   what the delivery is about (a node, a view, a widget...)
--       sibling  a plain node beside it
--
-- The kind's `arm` makes the object, registers `ctx.handler` with it and
-- says how to raise the delivery again (`ctx.fire`) and how to unregister
-- it (`ctx.unregister`). The calls into the engine that raise a delivery go
-- through `call`, so that a handler can let go of what they were given. The
-- handler does its action on its first call (every call for "nest"); then
-- the case raises the delivery once more, runs frames, and the stage returns
-- to the root scene. A handler's Lua error is expected (a refused release, a
-- stack overflow); a crash or a sanitizer report is what the pass is for.
-- The sibling and the object's child note their node events: "enter" and
-- "exit" must come in pairs and follow the node's running state.
local probe, shard, shards = ...

local director = cc.Director:getInstance()
local dispatcher = director:getEventDispatcher()
local scheduler = director:getScheduler()
local handlers = ScriptHandlerMgr:getInstance()

-- Cases that still crash or report, kept off until their fault is mended:
-- "<kind> / <action>" to the fault's note; "*" stands for every kind or
-- every action.
local known = {
}
local function isKnown(kind, action)
  return known[kind .. ' / ' .. action] or known['* / ' .. action] or known[kind .. ' / *']
end

local function try(f, ...) return pcall(f, ...) end

-- A node placed with its centre at (x, y) in `parent`, `w` by `h`.
local function place(node, parent, x, y, w, h)
  node:setContentSize({ width = w or 100, height = h or 100 })
  node:setAnchorPoint({ x = 0.5, y = 0.5 })
  node:setPosition(x, y)
  parent:addChild(node)
  return node
end

-- A tap at (x, y): the press and the release.
local function tap(x, y)
  probe.press(x, y, true)
  probe.press(x, y, false)
end

-- Whether `v` is an engine object a script can retain and release.
local function counted(v)
  if type(v) ~= 'userdata' then return false end
  local ok, retain = pcall(function() return v.retain end)
  return ok and type(retain) == 'function'
end

-- object:method(...). In the cases whose action lets go of the calls under
-- way (ctx.running, innermost last; nil in the others, which make the call
-- as it is), the script holds a reference to its self and to each object
-- argument for the call's length, as a script that keeps what it calls with
-- does; what a handler leaves of them is given back as the call returns, and
-- its error raised again.
local function call(ctx, object, method, ...)
  if not ctx.running then return object[method](object, ...) end
  local given = {}
  local values = { n = select('#', ...) + 1, object, ... }
  for i = 1, values.n do
    local v = values[i]
    if counted(v) and pcall(v.retain, v) then given[#given + 1] = { object = v, self = i == 1, held = true } end
  end
  ctx.running[#ctx.running + 1] = given
  local function pack(...) return { n = select('#', ...), ... } end
  local results = pack(pcall(function(...) return object[method](object, ...) end, ...))
  table.remove(ctx.running)
  for _, g in ipairs(given) do
    if g.held then pcall(function() g.object:release() end) end
  end
  if not results[1] then error(results[2], 0) end
  return unpack(results, 2, results.n)
end

-- The handler lets go of the running calls' selves (or their object
-- arguments): it gives up every reference the script holds to each, so the
-- call's own hold (and the engine's references) are all that is left.
local function letGoOfRunningCalls(ctx, selves)
  for _, given in ipairs(ctx.running or {}) do
    for _, g in ipairs(given) do
      if g.self == selves and g.held then
        g.held = false
        while pcall(function() g.object:release() end) do end
      end
    end
  end
end

-- The node events of `node`, checked as they arrive and at the case's end.
local tracked = {}
local function track(ctx, node, name)
  local record = { node = node, name = name, inside = node:isRunning() and 1 or 0 }
  tracked[#tracked + 1] = record
  node:registerScriptHandler(function(event)
    if event == 'enter' then
      record.inside = record.inside + 1
      if record.inside ~= 1 then probe.fault(ctx.label .. ': the ' .. name .. ' entered twice') end
    elseif event == 'exit' then
      record.inside = record.inside - 1
      if record.inside ~= 0 then probe.fault(ctx.label .. ': the ' .. name .. ' exited without entering') end
    end
  end)
end

local function checkTracked(ctx)
  for _, record in ipairs(tracked) do
    local ok, running = pcall(record.node.isRunning, record.node)
    if ok then
      local parent = record.node:getParent()
      if running and not (parent and parent:isRunning()) then
        probe.fault(ctx.label .. ': the ' .. record.name .. ' runs without a running parent')
      end
      if (running and 1 or 0) ~= record.inside then
        probe.fault(ctx.label .. ': the ' .. record.name .. ' has ' .. record.inside ..
          ' unpaired enters and running ' .. tostring(running))
      end
    end
  end
  tracked = {}
end

-- The delivery kinds. `arm(ctx)` makes ctx.object under ctx.parent and
-- registers ctx.handler; it sets ctx.fire (raises the delivery; frames are
-- run after it in any case), ctx.unregister, and may list in ctx.held what
-- the engine holds for the delivery (listeners, actions, cells) and in
-- ctx.requests the loopback requests it makes (see `settle`).
local function nodeEvent(name)
  return function(ctx)
    local node = cc.Node:create()
    ctx.object = node
    node:registerScriptHandler(function(event, ...)
      if event == name then return ctx.handler(event, ...) end
    end)
    local child = cc.Node:create()
    node:addChild(child)
    track(ctx, child, 'child')
    ctx.unregister = function() node:unregisterScriptHandler() end
    local entering = name == 'enter' or name == 'enterTransitionFinish'
    ctx.fire = function()
      if entering then
        if node:getParent() == nil then call(ctx, ctx.parent, 'addChild', node) end
      else
        call(ctx, node, 'removeFromParent')
      end
    end
    if not entering then ctx.parent:addChild(node) end
  end
end

-- A handler on the case's scene itself, raised by the director switching
-- scenes: the scene entering (pushed) or exiting (popped).
local function sceneEvent(name)
  return function(ctx)
    ctx.object = ctx.scene
    ctx.scene:registerScriptHandler(function(event, ...)
      if event == name then return ctx.handler(event, ...) end
    end)
    ctx.unregister = function() ctx.scene:unregisterScriptHandler() end
    ctx.fire = function()
      if name == 'exit' or name == 'exitTransitionStart' or name == 'cleanup' then
        -- Popped once: the floors under the case's scene are not the case's.
        if not ctx.popped then
          ctx.popped = true
          call(ctx, director, 'popScene')
        end
      else
        call(ctx, director, 'pushScene', cc.Scene:create())
        probe.frame()
        call(ctx, director, 'popScene')
      end
    end
  end
end

-- `listener` on `node`, the case's object, at the node's scene-graph
-- priority; `fire` raises what it listens for.
local function listenOn(ctx, node, listener, fire)
  ctx.object = node
  dispatcher:addEventListenerWithSceneGraphPriority(listener, node)
  ctx.held = { listener }
  ctx.unregister = function() dispatcher:removeEventListener(listener) end
  ctx.fire = fire
end

local function touchListener(kind, oneByOne)
  return function(ctx)
    local listener = oneByOne and cc.EventListenerTouchOneByOne:create() or cc.EventListenerTouchAllAtOnce:create()
    local began = oneByOne and 40 or 44
    if kind ~= began then listener:registerScriptHandler(function() return true end, began) end
    listener:registerScriptHandler(function(...)
      ctx.handler(...)
      return true
    end, kind)
    for _, other in ipairs(oneByOne and { 41, 42 } or {}) do
      if other ~= kind then listener:registerScriptHandler(function() end, other) end
    end
    listenOn(ctx, place(cc.Node:create(), ctx.parent, 200, 200), listener, function()
      probe.press(200, 200, true)
      probe.move(210, 205)
      probe.press(210, 205, false)
    end)
  end
end

local function mouseListener(kind)
  return function(ctx)
    local listener = cc.EventListenerMouse:create()
    listener:registerScriptHandler(ctx.handler, kind)
    listenOn(ctx, place(cc.Node:create(), ctx.parent, 200, 200), listener, function()
      probe.press(200, 200, true)
      probe.move(210, 205)
      probe.press(210, 205, false)
      probe.scroll(0, 1)
    end)
  end
end

local function keyboardListener(kind)
  return function(ctx)
    local listener = cc.EventListenerKeyboard:create()
    listener:registerScriptHandler(ctx.handler, kind)
    listenOn(ctx, place(cc.Node:create(), ctx.parent, 200, 200), listener, function()
      probe.key(65, true)
      probe.key(65, false)
    end)
  end
end

local function customListener(fixed)
  return function(ctx)
    local node = place(cc.Node:create(), ctx.parent, 200, 200)
    ctx.object = node
    local listener = cc.EventListenerCustom:create('sweep', ctx.handler)
    if fixed then
      dispatcher:addEventListenerWithFixedPriority(listener, 1)
    else
      dispatcher:addEventListenerWithSceneGraphPriority(listener, node)
    end
    -- A second listener of the event, which the first may take away.
    local other = cc.EventListenerCustom:create('sweep', function() end)
    dispatcher:addEventListenerWithSceneGraphPriority(other, ctx.sibling)
    local event = cc.EventCustom:new('sweep')
    ctx.held = { listener, other }
    ctx.unregister = function() dispatcher:removeEventListener(listener) end
    ctx.fire = function() call(ctx, dispatcher, 'dispatchEvent', event) end
  end
end

local function layerInput(what)
  return function(ctx)
    local layer = cc.Layer:create()
    ctx.parent:addChild(layer)
    ctx.object = layer
    if what == 'touch' then
      layer:registerScriptTouchHandler(function(...)
        ctx.handler(...)
        return true
      end)
      layer:setTouchEnabled(true)
      ctx.unregister = function() layer:unregisterScriptTouchHandler() end
      ctx.fire = function() tap(300, 300) end
    elseif what == 'keypad' then
      layer:registerScriptKeypadHandler(ctx.handler)
      layer:setKeyboardEnabled(true)
      ctx.unregister = function() layer:unregisterScriptKeypadHandler() end
      -- The window's Escape and Menu: the engine's back and menu keys.
      ctx.fire = function()
        probe.key(256, true)
        probe.key(256, false)
        probe.key(348, false)
      end
    else
      layer:registerScriptAccelerateHandler(ctx.handler)
      layer:setAccelerometerEnabled(true)
      ctx.unregister = function() layer:unregisterScriptAccelerateHandler() end
      ctx.fire = function() probe.accelerate() end
    end
  end
end

-- A table view of three cells of 40 by 10 in a 40 by 30 view at (100, 100):
-- cell 1 lies at (110, 115). `kind` is the handler the case makes hostile;
-- the data source's other functions answer plainly.
local function tableView(kind)
  return function(ctx)
    local view = cc.TableView:create({ width = 40, height = 30 })
    view:setPosition(100, 100)
    ctx.parent:addChild(view)
    ctx.object = view
    ctx.held = {}
    -- The table's handler numbers: 8 counts the cells, 6 sizes one, 7 makes one.
    local plain = {
      [8] = function() return 3 end,
      [6] = function() return 40, 10 end,
      [7] = function(v)
        local cell = v:dequeueCell() or cc.TableViewCell:new()
        ctx.held[#ctx.held + 1] = cell
        return cell
      end,
    }
    for k = 0, 8 do
      local f = plain[k] or function() end
      if k == kind then
        f = function(...)
          local a, b = plain[k] and plain[k](...)
          ctx.handler(...)
          return a, b
        end
      end
      view:registerScriptHandler(f, k)
    end
    view:setDelegate()
    call(ctx, view, 'reloadData')
    ctx.unregister = function() view:unregisterScriptHandler(kind) end
    ctx.fire = function()
      call(ctx, view, 'reloadData')
      tap(110, 115)
      call(ctx, view, 'setContentOffset', { x = 0, y = -15 })
      call(ctx, view, 'setZoomScale', 0.5)
    end
  end
end

local function scrollView(kind)
  return function(ctx)
    local content = cc.Node:create()
    content:setContentSize({ width = 30, height = 300 })
    local view = cc.ScrollView:create({ width = 30, height = 30 }, content)
    view:setPosition(100, 100)
    ctx.parent:addChild(view)
    ctx.object = view
    view:setDelegate()
    view:registerScriptHandler(ctx.handler, kind)
    ctx.unregister = function() view:unregisterScriptHandler(kind) end
    ctx.fire = function()
      call(ctx, view, 'setContentOffset', { x = 0, y = -15 })
      call(ctx, view, 'setZoomScale', 0.5)
      probe.press(110, 110, true)
      probe.move(110, 130)
      probe.press(110, 130, false)
    end
  end
end

local function menuItem(ctx)
  local item = cc.MenuItemFont:create('sweep')
  item:setPosition(0, 0)
  local menu = cc.Menu:create(item)
  menu:setPosition(300, 300)
  ctx.parent:addChild(menu)
  ctx.object = item
  item:registerScriptTapHandler(ctx.handler)
  ctx.unregister = function() item:unregisterScriptTapHandler() end
  ctx.fire = function()
    tap(300, 300)
    call(ctx, item, 'activate')
  end
end

local function controlButton(ctx)
  local button = place(cc.ControlButton:create(), ctx.parent, 300, 300)
  ctx.object = button
  for bit = 0, 8 do button:registerControlEventHandler(ctx.handler, 2 ^ bit) end
  ctx.unregister = function()
    for bit = 0, 8 do button:unregisterControlEventHandler(2 ^ bit) end
  end
  ctx.fire = function()
    tap(300, 300)
    call(ctx, button, 'sendActionsForControlEvents', 1)
  end
end

local function glNode(ctx)
  local node = place(cc.GLNode:create(), ctx.parent, 300, 300)
  ctx.object = node
  node:registerScriptDrawHandler(ctx.handler)
  ctx.unregister = function() node:unregisterScriptDrawHandler() end
  ctx.fire = function() probe.frame() end
end

local function scheduled(ctx)
  local node = place(cc.Node:create(), ctx.parent, 0, 0)
  ctx.object = node
  local entry = scheduler:scheduleScriptFunc(ctx.handler, 0, false)
  ctx.unregister = function() scheduler:unscheduleScriptEntry(entry) end
  ctx.cleanup = ctx.unregister
  ctx.fire = function() probe.step(1 / 60) end
end

local function nodeUpdate(ctx)
  local node = place(cc.Node:create(), ctx.parent, 0, 0)
  ctx.object = node
  node:scheduleUpdateWithPriorityLua(ctx.handler, 0)
  -- A second node updated after it, which the first may take away.
  ctx.sibling:scheduleUpdateWithPriorityLua(function() end, 1)
  ctx.unregister = function() node:unscheduleUpdate() end
  ctx.fire = function() probe.step(1 / 60) end
end

local function callFunc(inSequence)
  return function(ctx)
    local node = place(cc.Node:create(), ctx.parent, 0, 0)
    ctx.object = node
    local function run()
      local call = cc.CallFunc:create(ctx.handler)
      local action = call
      if inSequence then
        action = cc.Sequence:create(cc.DelayTime:create(0), call, cc.CallFunc:create(function() end),
          cc.DelayTime:create(0.1))
      end
      ctx.held = { action, call }
      node:runAction(action)
      -- Another action of the same target and one of the sibling.
      node:runAction(cc.MoveBy:create(1, { x = 1, y = 1 }))
      ctx.sibling:runAction(cc.Sequence:create(cc.DelayTime:create(0), cc.CallFunc:create(function() end)))
    end
    run()
    ctx.unregister = function() node:stopAllActions() end
    ctx.fire = function()
      if not ctx.firing then run() end
      call(ctx, director:getActionManager(), 'update', 1 / 60)
    end
  end
end

local function enumerate(ctx)
  local node = place(cc.Node:create(), ctx.parent, 0, 0)
  ctx.object = node
  for i = 1, 3 do
    local child = cc.Node:create()
    child:setName('c')
    node:addChild(child)
  end
  ctx.unregister = function() end
  ctx.fire = function() call(ctx, node, 'enumerateChildren', 'c', ctx.handler) end
end

local function widgetTouch(which)
  return function(ctx)
    local w = place(ccui.Widget:create():setTouchEnabled(true), ctx.parent, 300, 300)
    w:ignoreContentAdaptWithSize(false)
    w:setContentSize({ width = 100, height = 100 })
    ctx.object = w
    if which == 'click' then
      w:addClickEventListener(ctx.handler)
      ctx.unregister = function() w:addClickEventListener(function() end) end
    else
      w:addTouchEventListener(ctx.handler)
      ctx.unregister = function() w:addTouchEventListener(function() end) end
    end
    ctx.fire = function()
      probe.press(300, 300, true)
      probe.move(305, 305)
      probe.press(305, 305, false)
    end
  end
end

local function uiWidget(make, fire)
  return function(ctx)
    local w = make()
    w:ignoreContentAdaptWithSize(false)
    place(w, ctx.parent, 300, 300, 100, 100)
    ctx.object = w
    w:addEventListener(ctx.handler)
    ctx.unregister = function() w:addEventListener(function() end) end
    ctx.fire = function() fire(w, ctx) end
  end
end

local function checkBoxFire() tap(300, 300) end
local function sliderFire()
  probe.press(280, 300, true)
  probe.move(320, 300)
  probe.press(320, 300, false)
end
local function textFieldFire()
  tap(300, 300)
  probe.type(97)
  probe.key(259, true)
  probe.key(259, false)
  probe.key(257, true)
  probe.key(257, false)
end
local function pageViewMake()
  local v = ccui.PageView:create()
  v:addPage(ccui.Layout:create())
  v:addPage(ccui.Layout:create())
  return v
end
-- A drag from (x, y), `dx` and `dy` a frame, let go at once, and the frames
-- that carry it on or bounce it back.
local function drag(x, y, dx, dy)
  probe.press(x, y, true)
  for i = 1, 3 do
    probe.frame()
    probe.move(x + dx * i, y + dy * i)
  end
  probe.press(x + dx * 3, y + dy * 3, false)
  for _ = 1, 3 do probe.frame() end
end
local function pageViewFire(v, ctx)
  call(ctx, v, 'scrollToPage', 1)
  call(ctx, v, 'scrollToPage', 0)
  drag(330, 300, -30, 0)
end
local function scrollViewMake()
  local v = ccui.ScrollView:create()
  v:setInnerContainerSize({ width = 100, height = 400 })
  v:setBounceEnabled(true)
  return v
end
local function scrollViewFire(v, ctx)
  call(ctx, v, 'jumpToBottom')
  call(ctx, v, 'jumpToTop')
  probe.frame()
  drag(300, 300, 0, -20)
  drag(300, 300, 0, 20)
end
local function listViewMake()
  local l = ccui.ListView:create()
  for _ = 1, 3 do
    local item = ccui.Widget:create():setTouchEnabled(true)
    item:setContentSize({ width = 100, height = 30 })
    l:pushBackCustomItem(item)
  end
  l:refreshView()
  return l
end
local function listViewFire(l, ctx)
  probe.frame()
  tap(300, 305)
  call(ctx, l, 'scrollToBottom', 1, false)
  call(ctx, l, 'update', 0.5)
  drag(300, 305, 0, 10)
end

local function listViewScroll(ctx)
  local l = listViewMake()
  l:ignoreContentAdaptWithSize(false)
  place(l, ctx.parent, 300, 300, 100, 60)
  ctx.object = l
  l:addScrollViewEventListener(ctx.handler)
  ctx.unregister = function() l:addScrollViewEventListener(function() end) end
  ctx.fire = function() listViewFire(l, ctx) end
end

local function editBox(ctx)
  local box = ccui.EditBox:create({ width = 100, height = 30 }, ccui.Scale9Sprite:create())
  place(box, ctx.parent, 300, 300, 100, 30)
  ctx.object = box
  box:registerScriptEditBoxHandler(ctx.handler)
  ctx.unregister = function() box:unregisterScriptEditBoxHandler() end
  ctx.fire = textFieldFire
end

local function focusListener(ctx)
  local button = place(ccui.Button:create(), ctx.parent, 200, 200)
  local other = place(ccui.Widget:create(), ctx.parent, 400, 200)
  local listener = cc.EventListenerFocus:create()
  listener:registerScriptHandler(ctx.handler)
  listenOn(ctx, button, listener, function()
    if pcall(call, ctx, button, 'requestFocus') then pcall(call, ctx, other, 'requestFocus') end
  end)
end

local function accelerationListener(ctx)
  local listener = cc.EventListenerAcceleration:create(ctx.handler)
  listenOn(ctx, place(cc.Node:create(), ctx.parent, 0, 0), listener, function() probe.accelerate() end)
end

local function armature(which)
  return function(ctx)
    local hero = ccs.Armature:create('hero')
    hero:addBone(ccs.Bone:create('arm'), '')
    ctx.parent:addChild(hero)
    ctx.object = hero
    probe.animate(hero)
    local animation = hero:getAnimation()
    if which == 'movement' then
      animation:setMovementEventCallFunc(ctx.handler)
      ctx.unregister = function() animation:setMovementEventCallFunc(nil) end
    else
      animation:setFrameEventCallFunc(ctx.handler)
      ctx.unregister = function() animation:setFrameEventCallFunc(nil) end
    end
    call(ctx, animation, 'play', 'walk')
    ctx.fire = function()
      for _ = 1, 8 do probe.step(1 / 60) end
    end
  end
end

local function timeline(ctx)
  local node = place(cc.Node:create(), ctx.parent, 0, 0)
  ctx.object = node
  local action = ccs.ActionTimeline:create()
  action:setDuration(4)
  local t = ccs.Timeline:create()
  for i = 0, 3 do
    local e = ccs.EventFrame:create()
    e:setFrameIndex(i)
    e:setEvent('hit')
    t:addFrame(e)
  end
  action:addTimeline(t)
  action:setFrameEventCallFunc(ctx.handler)
  node:runAction(action)
  call(ctx, action, 'gotoFrameAndPlay', 0, true)
  ctx.held = { action }
  ctx.unregister = function() action:clearFrameEventCallFunc() end
  ctx.fire = function() call(ctx, director:getActionManager(), 'update', 1 / 60) end
end

local function skeleton(kind)
  return function(ctx)
    local s = sp.SkeletonAnimation:create('spine/hero.json', 'spine/hero.atlas')
    ctx.parent:addChild(s)
    ctx.object = s
    s:registerSpineEventHandler(ctx.handler, kind)
    ctx.unregister = function() s:unregisterSpineEventHandler(kind) end
    ctx.fire = function()
      call(ctx, s, 'setAnimation', 0, 'walk', true)
      probe.step(0)
      probe.step(1)
      call(ctx, s, 'clearTrack', 0)
    end
    call(ctx, s, 'setAnimation', 0, 'walk', true)
  end
end

-- Requests to a closed loopback port: refused at once, so each ends within a
-- few frames. A kind that makes them watches each in ctx.requests with a
-- function telling where it stands: 'waiting' (it may still call the
-- case's handler), 'over' (it can no longer), or 'missed' (it ended without
-- calling the handler while the handler was certainly there). It tells that
-- from what no hostile action takes away, so a request's end is seen whether
-- or not the handler is still registered. A request must end: the generous
-- deadline is for that alone (a busy machine may take its time), and passing
-- it is a fault.
local refused = '127.0.0.1:9/sweep'

-- Watches a request made now; a request made again (a new send of the same
-- object) watched by the same function has its deadline from now.
local function watch(ctx, state)
  ctx.requests[state] = { deadline = probe.clock() + 30 }
end

-- Whether a request may still call the handler within its deadline.
local function anyWaiting(ctx)
  local waiting = false
  for state, request in pairs(ctx.requests) do
    if not request.overdue and state() == 'waiting' then
      if probe.clock() > request.deadline then
        request.overdue = true
        probe.fault(ctx.label .. ': a refused request did not end within 30 s')
      else
        waiting = true
      end
    end
  end
  return waiting
end

-- Runs frames until the handler is called or no request may call it any
-- more.
local function settle(ctx)
  local before = ctx.calls
  while ctx.calls == before and anyWaiting(ctx) do
    probe.wait(2)
    probe.frame()
  end
end

local function checkRequests(ctx)
  for state in pairs(ctx.requests) do
    if state() == 'missed' then
      probe.fault(ctx.label .. ': a request ended without calling its handler')
    end
  end
end

-- The request holds itself from each send until that send's reply has been
-- handled, and nothing else holds it: once it is gone (reading its ready
-- state raises), every send has ended. Its ready state itself tells nothing:
-- a refusal leaves it "opened". Only this request calls the handler, once a
-- reply, and the first call runs the hostile action (which may unregister
-- the handler): a request gone before any call missed its replies.
local function xhr(ctx)
  local request = cc.XMLHttpRequest:new()
  ctx.object = request
  ctx.held = { request }
  request:registerScriptHandler(ctx.handler)
  ctx.unregister = function() request:unregisterScriptHandler() end
  local sent = 0
  local function state()
    if pcall(function() return request.readyState end) then return sent > ctx.calls and 'waiting' or 'over' end
    return ctx.calls == 0 and 'missed' or 'over'
  end
  ctx.fire = function()
    call(ctx, request, 'open', 'GET', 'http://' .. refused)
    call(ctx, request, 'send')
    sent = sent + 1
    watch(ctx, state)
  end
end

-- A socket of the case whose handler of `kind` is the hostile one; of the
-- others, which do nothing, the close notes the socket's end. A socket calls
-- its error handler and then its close handler once each (a refusal is an
-- error and then the close): once the hostile one has been called the socket
-- can call it no more, and a socket closed before calling it missed it. The
-- actions reach only the first socket's handlers, and only from its own
-- hostile call. The watch holds the socket weakly, leaving it to the
-- collector as the case does: a collected socket calls nothing.
local function refusedSocket(ctx, kind)
  local socket = cc.WebSocket:create('ws://' .. refused)
  local heard, closed = false, false
  for k = 0, 3 do
    local handler = function() end
    if k == kind then
      handler = function(...)
        heard = true
        return ctx.handler(...)
      end
    end
    if k == 2 then
      local close = handler
      handler = function(...)
        closed = true
        return close(...)
      end
    end
    socket:registerScriptHandler(handler, k)
  end
  local kept = setmetatable({ socket }, { __mode = 'v' })
  watch(ctx, function()
    if heard then return 'over' end
    if closed then return 'missed' end
    return kept[1] and 'waiting' or 'over'
  end)
  return socket
end

local function webSocket(kind)
  return function(ctx)
    local socket = refusedSocket(ctx, kind)
    ctx.object = socket
    ctx.held = { socket }
    ctx.unregister = function() socket:unregisterScriptHandler(kind) end
    -- Raised again: a new socket of the same handlers.
    ctx.fire = function()
      if ctx.firing then refusedSocket(ctx, kind) end
    end
  end
end

-- The handler kinds of the listeners (the registry's numbers).
local H = {
  EVENT_KEYBOARD_PRESSED = 38, EVENT_KEYBOARD_RELEASED = 39,
  EVENT_TOUCH_BEGAN = 40, EVENT_TOUCH_MOVED = 41, EVENT_TOUCH_ENDED = 42,
  EVENT_TOUCHES_BEGAN = 44, EVENT_TOUCHES_MOVED = 45, EVENT_TOUCHES_ENDED = 46,
  EVENT_MOUSE_DOWN = 48, EVENT_MOUSE_UP = 49, EVENT_MOUSE_MOVE = 50, EVENT_MOUSE_SCROLL = 51,
}
local kinds = {
  { name = 'node enter', arm = nodeEvent('enter') },
  { name = 'node enterTransitionFinish', arm = nodeEvent('enterTransitionFinish') },
  { name = 'node exitTransitionStart', arm = nodeEvent('exitTransitionStart') },
  { name = 'node exit', arm = nodeEvent('exit') },
  { name = 'node cleanup', arm = nodeEvent('cleanup') },
  { name = 'scene enter', arm = sceneEvent('enter') },
  { name = 'scene enterTransitionFinish', arm = sceneEvent('enterTransitionFinish') },
  { name = 'scene exitTransitionStart', arm = sceneEvent('exitTransitionStart') },
  { name = 'scene exit', arm = sceneEvent('exit') },
  { name = 'scene cleanup', arm = sceneEvent('cleanup') },
  { name = 'scheduled function', arm = scheduled },
  { name = 'node update', arm = nodeUpdate },
  { name = 'call func', arm = callFunc(false) },
  { name = 'call func in a sequence', arm = callFunc(true) },
  { name = 'timeline frame event', arm = timeline },
  { name = 'enumerate children', arm = enumerate },
  { name = 'custom listener', arm = customListener(false) },
  { name = 'custom listener of fixed priority', arm = customListener(true) },
  { name = 'touch began', arm = touchListener(H.EVENT_TOUCH_BEGAN, true) },
  { name = 'touch moved', arm = touchListener(H.EVENT_TOUCH_MOVED, true) },
  { name = 'touch ended', arm = touchListener(H.EVENT_TOUCH_ENDED, true) },
  { name = 'touches began', arm = touchListener(H.EVENT_TOUCHES_BEGAN, false) },
  { name = 'touches moved', arm = touchListener(H.EVENT_TOUCHES_MOVED, false) },
  { name = 'touches ended', arm = touchListener(H.EVENT_TOUCHES_ENDED, false) },
  { name = 'mouse down', arm = mouseListener(H.EVENT_MOUSE_DOWN) },
  { name = 'mouse up', arm = mouseListener(H.EVENT_MOUSE_UP) },
  { name = 'mouse move', arm = mouseListener(H.EVENT_MOUSE_MOVE) },
  { name = 'mouse scroll', arm = mouseListener(H.EVENT_MOUSE_SCROLL) },
  { name = 'key pressed', arm = keyboardListener(H.EVENT_KEYBOARD_PRESSED) },
  { name = 'key released', arm = keyboardListener(H.EVENT_KEYBOARD_RELEASED) },
  { name = 'acceleration listener', arm = accelerationListener },
  { name = 'focus listener', arm = focusListener },
  { name = 'layer touch', arm = layerInput('touch') },
  { name = 'layer keypad', arm = layerInput('keypad') },
  { name = 'layer accelerometer', arm = layerInput('accelerometer') },
  { name = 'table view cell count', arm = tableView(8) },
  { name = 'table view cell size', arm = tableView(6) },
  { name = 'table view cell at index', arm = tableView(7) },
  { name = 'table view cell will recycle', arm = tableView(5) },
  { name = 'table view cell touched', arm = tableView(2) },
  { name = 'table view cell highlight', arm = tableView(3) },
  { name = 'table view cell unhighlight', arm = tableView(4) },
  { name = 'table view scroll', arm = tableView(0) },
  { name = 'table view zoom', arm = tableView(1) },
  { name = 'scroll view scroll', arm = scrollView(0) },
  { name = 'scroll view zoom', arm = scrollView(1) },
  { name = 'menu item tap', arm = menuItem },
  { name = 'control event', arm = controlButton },
  { name = 'gl node draw', arm = glNode },
  { name = 'widget touch', arm = widgetTouch('touch') },
  { name = 'widget click', arm = widgetTouch('click') },
  { name = 'checkbox', arm = uiWidget(function() return ccui.CheckBox:create() end, checkBoxFire) },
  { name = 'slider', arm = uiWidget(function() return ccui.Slider:create() end, sliderFire) },
  { name = 'text field', arm = uiWidget(function() return ccui.TextField:create() end, textFieldFire) },
  { name = 'page view', arm = uiWidget(pageViewMake, pageViewFire) },
  { name = 'ui scroll view', arm = uiWidget(scrollViewMake, scrollViewFire) },
  { name = 'list view', arm = uiWidget(listViewMake, listViewFire) },
  { name = 'list view scroll', arm = listViewScroll },
  { name = 'edit box', arm = editBox },
  { name = 'armature movement', arm = armature('movement') },
  { name = 'armature frame', arm = armature('frame') },
  { name = 'skeleton start', arm = skeleton(0) },
  { name = 'skeleton end', arm = skeleton(1) },
  { name = 'skeleton complete', arm = skeleton(2) },
  { name = 'skeleton event', arm = skeleton(3) },
  { name = 'http request ready state', arm = xhr, needs = 'XMLHttpRequest' },
  { name = 'websocket error', arm = webSocket(3), needs = 'WebSocket' },
  { name = 'websocket close', arm = webSocket(2), needs = 'WebSocket' },
}

-- The hostile actions, each done by the handler to what its delivery is
-- about. `ctx.object` may be gone by then: the action's own error is fine.
local actions = {
  { name = 'removes its object', run = function(ctx) ctx.object:removeFromParent() end },
  { name = 'detaches and adds back its object', run = function(ctx)
    local object, parent = ctx.object, ctx.object:getParent()
    object:retain()
    object:removeFromParent(false)
    if parent then parent:addChild(object) end
    object:release()
  end },
  { name = 'removes its parent', run = function(ctx) ctx.parent:removeFromParent() end },
  { name = 'removes its scene', run = function(ctx) ctx.scene:removeAllChildren() end },
  -- The sibling is kept and added back once the delivery is over.
  { name = 'detaches its sibling', run = function(ctx)
    ctx.sibling:retain()
    ctx.detached = ctx.sibling
    ctx.parent:removeChild(ctx.sibling, false)
  end },
  { name = 'releases its object', run = function(ctx) ctx.object:release() end },
  { name = 'releases what the engine holds', run = function(ctx)
    for _, held in ipairs(ctx.held or {}) do pcall(held.release, held) end
  end },
  { name = 'replaces the scene', run = function() director:replaceScene(cc.Scene:create()) end },
  { name = 'pops the scene', run = function() director:popScene() end },
  { name = 'unregisters itself', run = function(ctx) ctx.unregister() end },
  { name = 'unregisters every handler', run = function(ctx)
    handlers:removeObjectAllHandlers(ctx.object)
    dispatcher:removeEventListenersForTarget(ctx.parent, true)
    dispatcher:removeCustomEventListeners('sweep')
    ctx.unregister()
  end },
  { name = 'stops all actions', run = function(ctx)
    ctx.object:stopAllActions()
    director:getActionManager():removeAllActions()
  end },
  { name = 're-enters', run = function(ctx) ctx.fire() end },
  { name = 're-enters the frame', run = function()
    probe.step(1 / 60)
    director:mainLoop()
  end },
  { name = 'nests the same event', nest = true, run = function(ctx) ctx.fire() end },
  { name = 'collects garbage', run = function() collectgarbage() end },
  -- The script lets go of what the calls under way were given: nothing
  -- holds them then but those calls and the engine.
  { name = "releases the call's self", letsGoOfCalls = true,
    run = function(ctx) letGoOfRunningCalls(ctx, true) end },
  { name = "releases the call's object arguments", letsGoOfCalls = true,
    run = function(ctx) letGoOfRunningCalls(ctx, false) end },
}

-- One case: a fresh scene over the root scene, the kind armed, the
-- delivery raised, frames, and back to the root scene.
local function runCase(kind, action)
  local label = kind.name .. ' / ' .. action.name
  local ctx = { label = label }
  ctx.scene = cc.Scene:create()
  -- Two floors under the case's scene, so that its pops never empty the
  -- director's stack (which would end the director).
  director:pushScene(cc.Scene:create())
  director:pushScene(cc.Scene:create())
  director:pushScene(ctx.scene)
  probe.frame()
  ctx.parent = cc.Node:create()
  ctx.scene:addChild(ctx.parent)
  ctx.sibling = cc.Node:create()
  track(ctx, ctx.sibling, 'sibling')
  ctx.parent:addChild(ctx.sibling)

  local done, nested = false, 0
  ctx.calls = 0
  ctx.requests = {}
  if action.letsGoOfCalls then ctx.running = {} end
  ctx.handler = function(...)
    ctx.calls = ctx.calls + 1
    ctx.firing = true
    if action.nest then
      -- Raising the delivery again may raise it more than once (a touch is a
      -- press, a move and a release): the calls are bounded, so that only the
      -- engine's bound on nesting ends a chain.
      nested = nested + 1
      if nested > 10000 then return end
      action.run(ctx)
      return
    end
    if done then return end
    done = true
    action.run(ctx)
  end
  local ok, err = try(kind.arm, ctx)
  if not ok then
    probe.fault(label .. ': could not be set up: ' .. tostring(err))
  else
    try(ctx.fire)
    settle(ctx)
    for _ = 1, 3 do probe.frame() end
    try(ctx.fire)
    settle(ctx)
    probe.frame()
    if ctx.cleanup then try(ctx.cleanup) end
    -- A kind whose handler never ran tried nothing.
    if ctx.calls == 0 then probe.fault(label .. ': the handler was never called') end
    checkRequests(ctx)
  end
  if ctx.detached then
    try(function() director:getRunningScene():addChild(ctx.detached) end)
    probe.frame()
    ctx.detached:release()
  end

  -- Back to the root scene, whatever the handler left of the stack.
  probe.home()
  checkTracked(ctx)
  collectgarbage()
end

-- VELTRINE_SWEEP_CASE, when set, runs only the cases whose label holds it,
-- in every shard and known ones included: for looking at one case.
local only = os.getenv('VELTRINE_SWEEP_CASE')
local cases, index = 0, 0
for _, kind in ipairs(kinds) do
  for _, action in ipairs(actions) do
    index = index + 1
    local label = kind.name .. ' / ' .. action.name
    local present = not kind.needs or cc[kind.needs] ~= nil
    local chosen
    if only then
      chosen = label:find(only, 1, true) ~= nil
    else
      chosen = (index - 1) % shards == shard and not isKnown(kind.name, action.name)
    end
    if chosen and present then
      probe.begin(label)
      runCase(kind, action)
      cases = cases + 1
    end
  end
end
return cases
