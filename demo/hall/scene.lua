-- The hall screen: a header with the title and a close control, a side menu,
-- a banner, six game tiles and an update bar. Everything is drawn by GLNode
-- draw handlers, with cc.DrawPrimitives and the gl module (hall.painter); the
-- shapes move through actions, the update bar through the scheduler.

local painter = require("hall.painter")

local DP = cc.DrawPrimitives
local WIDTH, HEIGHT = 960, 540
local HEADER = 40            -- the header is also the strip the window is dragged by

local WM_CLOSE, WM_KEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP = 0x10, 0x100, 0x200, 0x201, 0x202
local VK_ESCAPE = 0x1B

local function rgb(r, g, b, a) return {r / 255, g / 255, b / 255, a or 1} end
-- DrawPrimitives takes colours as {r, g, b, a} tables.
local function c4f(c) return {r = c[1], g = c[2], b = c[3], a = c[4]} end
local function p(x, y) return {x = x, y = y} end

-- The palette; the demo's window test looks for some of these on screen.
local palette = {
  backgroundLow = rgb(12, 18, 34), backgroundHigh = rgb(30, 42, 78),
  header = rgb(20, 28, 52), accent = rgb(240, 180, 40),
  sidebar = rgb(30, 42, 74), item = rgb(42, 58, 100), selection = rgb(64, 140, 230),
  bannerLow = rgb(96, 44, 160), bannerHigh = rgb(200, 70, 140),
  track = rgb(18, 26, 48), fill = rgb(70, 200, 120),
  close = rgb(190, 56, 60), closeHover = rgb(235, 80, 84),
  text = rgb(240, 244, 255), dim = rgb(160, 172, 204), white = rgb(250, 250, 250),
  dark = rgb(24, 24, 28), gold = rgb(250, 200, 50), goldEdge = rgb(190, 130, 20),
}

local tiles = {
  {name = "POKER", colour = rgb(26, 160, 150)},
  {name = "CHESS", colour = rgb(236, 128, 44)},
  {name = "MAHJONG", colour = rgb(136, 84, 200)},
  {name = "DICE", colour = rgb(70, 170, 80)},
  {name = "GO", colour = rgb(210, 64, 72)},
  {name = "RACING", colour = rgb(50, 120, 220)},
}
local menu = {"HOME", "CARDS", "BOARD", "FRIENDS", "SETTINGS"}

-- Layout, in window coordinates with the origin at the lower left.
local SIDEBAR = {x = 12, y = 72, w = 180, h = 416}
local MAIN_X, MAIN_W = 204, 744
local BANNER = {x = MAIN_X, y = 396, w = MAIN_W, h = 92}
local TILES_Y, TILE_W, TILE_H, GAP = 72, 240, 150, 12
local BAR = {x = 12, y = 12, w = 936, h = 48}
local TRACK = {x = 330, y = 26, w = 600, h = 20}
local CLOSE = {x = WIDTH - 40, y = HEIGHT - 36, w = 32, h = 32}
local ITEM_H, ITEM_STEP = 52, 64

local function tileRect(i)
  local column, row = (i - 1) % 3, math.floor((i - 1) / 3)
  return {x = MAIN_X + column * (TILE_W + GAP), y = TILES_Y + (1 - row) * (TILE_H + GAP), w = TILE_W, h = TILE_H}
end

local function itemY(i) return SIDEBAR.y + SIDEBAR.h - 16 - i * ITEM_STEP + (ITEM_STEP - ITEM_H) end

local function solidRect(r, c) DP.drawSolidRect(p(r.x, r.y), p(r.x + r.w, r.y + r.h), c4f(c)) end

local function darker(c, f) return {c[1] * f, c[2] * f, c[3] * f, 1} end

-- A GLNode whose handler draws in its own coordinates: the node's transform
-- (moved, turned and scaled by its actions) becomes the model-view matrix.
local director = cc.Director:getInstance()
local function shapeNode(parent, x, y, draw)
  local node = cc.GLNode:create()
  node:setPosition(x, y)
  node:registerScriptDrawHandler(function(transform)
    director:pushMatrix(0)
    director:loadMatrix(0, transform)
    draw()
    director:popMatrix(0)
  end)
  parent:addChild(node)
  return node
end

-- A GLNode drawing at window coordinates, at the given global Z.
local function layerNode(parent, z, draw)
  local node = cc.GLNode:create()
  node:setGlobalZOrder(z)
  node:registerScriptDrawHandler(draw)
  parent:addChild(node)
  return node
end

local function forever(...) return cc.RepeatForever:create(cc.Sequence:create({...})) end
local function eased(action) return cc.EaseSineInOut:create(action) end

-- The icons of the tiles, drawn around (0, 0).
local icons = {}
function icons.POKER()
  DP.drawSolidRect(p(-22, -30), p(22, 30), c4f(palette.white))
  DP.drawSolidPoly({p(0, -16), p(12, 0), p(0, 16), p(-12, 0)}, 4, c4f(rgb(214, 40, 56)))
end
function icons.CHESS()
  DP.drawSolidPoly({p(-20, -30), p(20, -30), p(10, 4), p(-10, 4)}, 4, c4f(palette.dark))
  DP.drawColor4F(unpack(palette.dark))
  DP.drawSolidCircle(p(0, 16), 13, 0, 32)
end
function icons.MAHJONG()
  DP.drawSolidRect(p(-22, -30), p(22, 30), c4f(rgb(246, 240, 220)))
  DP.drawSolidRect(p(-22, -30), p(22, -24), c4f(rgb(40, 150, 90)))
  DP.drawColor4F(unpack(rgb(40, 150, 90)))
  DP.drawSolidCircle(p(0, 4), 12, 0, 32)
  DP.drawColor4F(unpack(rgb(214, 40, 56)))
  DP.drawSolidCircle(p(0, 4), 5, 0, 16)
end
-- A die showing three, shaded on two sides: it looks different at every turn
-- but a whole one.
function icons.DICE()
  DP.drawSolidRect(p(-26, -26), p(26, 26), c4f(rgb(196, 196, 204)))
  DP.drawSolidRect(p(-26, -20), p(20, 26), c4f(palette.white))
  DP.drawColor4F(unpack(palette.dark))
  for _, at in ipairs({{-13, 13}, {-3, 3}, {7, -7}}) do
    DP.drawSolidCircle(p(at[1], at[2]), 5, 0, 16)
  end
end
function icons.GO()
  DP.drawColor4F(unpack(palette.dark))
  DP.drawSolidCircle(p(-14, 0), 20, 0, 40)
  DP.drawColor4F(unpack(palette.white))
  DP.drawSolidCircle(p(16, 4), 20, 0, 40)
end
function icons.RACING()
  DP.drawSolidRect(p(-30, -30), p(-26, 30), c4f(palette.dark))
  for row = 0, 3 do
    for column = 0, 4 do
      local c = (row + column) % 2 == 0 and palette.white or palette.dark
      DP.drawSolidRect(p(-26 + column * 11, 30 - (row + 1) * 9), p(-15 + column * 11, 30 - row * 9), c4f(c))
    end
  end
end

-- What each icon does: some turn, swing, bob or pulse; the others keep still.
local motions = {
  POKER = function() return forever(eased(cc.RotateTo:create(1.2, -14)), eased(cc.RotateTo:create(1.2, 14))) end,
  CHESS = function() return forever(eased(cc.MoveBy:create(0.6, {x = 0, y = 10})),
                                    eased(cc.MoveBy:create(0.6, {x = 0, y = -10}))) end,
  MAHJONG = function() return forever(eased(cc.ScaleTo:create(0.8, 1.15)), eased(cc.ScaleTo:create(0.8, 1))) end,
  DICE = function() return cc.RepeatForever:create(cc.RotateBy:create(5, 360)) end,
}

local function build(progress)
  local scene = cc.Scene:create()
  local closeHover = false

  -- Backdrop (gl module): the window's gradient and the banner's.
  local backdrop = painter.newBatch()
  backdrop:gradient(0, 0, WIDTH, HEIGHT, palette.backgroundLow, palette.backgroundHigh)
  backdrop:gradient(BANNER.x, BANNER.y, BANNER.w, BANNER.h, palette.bannerLow, palette.bannerHigh)
  layerNode(scene, -2, function() backdrop:draw() end)

  -- Panels (DrawPrimitives).
  layerNode(scene, -1, function()
    solidRect({x = 0, y = HEIGHT - HEADER, w = WIDTH, h = HEADER}, palette.header)
    solidRect({x = 0, y = HEIGHT - HEADER - 2, w = WIDTH, h = 2}, palette.accent)
    solidRect(CLOSE, closeHover and palette.closeHover or palette.close)
    solidRect(SIDEBAR, palette.sidebar)
    for i = 1, #menu do solidRect({x = SIDEBAR.x + 8, y = itemY(i), w = SIDEBAR.w - 16, h = ITEM_H}, palette.item) end
    for i, tile in ipairs(tiles) do
      local r = tileRect(i)
      solidRect(r, tile.colour)
      solidRect({x = r.x, y = r.y, w = r.w, h = 34}, darker(tile.colour, 0.7))
    end
    solidRect(BAR, palette.sidebar)
    solidRect(TRACK, palette.track)
    solidRect({x = TRACK.x, y = TRACK.y, w = math.floor(TRACK.w * progress.value + 0.5), h = TRACK.h}, palette.fill)
    -- The close control's cross, with wide lines.
    gl.lineWidth(3)
    DP.drawColor4F(unpack(palette.white))
    DP.drawLine(p(CLOSE.x + 9, CLOSE.y + 9), p(CLOSE.x + CLOSE.w - 9, CLOSE.y + CLOSE.h - 9))
    DP.drawLine(p(CLOSE.x + 9, CLOSE.y + CLOSE.h - 9), p(CLOSE.x + CLOSE.w - 9, CLOSE.y + 9))
    gl.lineWidth(1)
  end)

  -- The menu's selection slides from item to item.
  local selection = shapeNode(scene, SIDEBAR.x + 8, itemY(1), function()
    DP.drawSolidRect(p(0, 0), p(SIDEBAR.w - 16, ITEM_H), c4f(palette.selection))
    DP.drawSolidRect(p(0, 0), p(5, ITEM_H), c4f(palette.accent))
  end)
  local steps = {}
  for i = 2, #menu + 1 do
    local target = (i - 1) % #menu + 1
    steps[#steps + 1] = cc.DelayTime:create(1.2)
    steps[#steps + 1] = eased(cc.MoveTo:create(0.35, {x = SIDEBAR.x + 8, y = itemY(target)}))
  end
  selection:runAction(cc.RepeatForever:create(cc.Sequence:create(steps)))

  -- The banner's coin rolls to and fro.
  local coin = shapeNode(scene, BANNER.x + 360, BANNER.y + BANNER.h / 2, function()
    DP.drawColor4F(unpack(palette.goldEdge))
    DP.drawSolidCircle(p(0, 0), 24, 0, 48)
    DP.drawColor4F(unpack(palette.gold))
    DP.drawSolidCircle(p(0, 0), 19, 0, 48)
    DP.drawSolidRect(p(-3, -11), p(3, 11), c4f(palette.goldEdge))
  end)
  coin:runAction(forever(eased(cc.MoveBy:create(2.2, {x = 330, y = 0})), eased(cc.MoveBy:create(2.2, {x = -330, y = 0}))))
  coin:runAction(cc.RepeatForever:create(cc.RotateBy:create(1.5, -360)))

  -- The tiles' icons.
  for i, tile in ipairs(tiles) do
    local r = tileRect(i)
    local icon = shapeNode(scene, r.x + r.w / 2, r.y + 34 + (r.h - 34) / 2, icons[tile.name])
    if motions[tile.name] then icon:runAction(motions[tile.name]()) end
  end

  -- Texts (gl module), over everything else; the update line changes.
  local texts = painter.newBatch()
  texts:text("VELTRINE", 20, HEIGHT - 30, 3, palette.text)
  texts:text("GAME HALL", 20 + painter.textWidth("VELTRINE", 3) + 16, HEIGHT - 27, 2, palette.accent)
  local online = "12873 PLAYERS ONLINE"
  texts:text(online, CLOSE.x - 20 - painter.textWidth(online, 2), HEIGHT - 27, 2, palette.dim)
  for i, name in ipairs(menu) do texts:text(name, SIDEBAR.x + 24, itemY(i) + 19, 2, palette.text) end
  texts:text("WEEKLY TOURNAMENT", BANNER.x + 20, BANNER.y + 52, 3, palette.text)
  texts:text("PRIZE POOL 50000", BANNER.x + 20, BANNER.y + 22, 2, palette.gold)
  for i, tile in ipairs(tiles) do
    local r = tileRect(i)
    texts:text(tile.name, r.x + (r.w - painter.textWidth(tile.name, 2)) / 2, r.y + 10, 2, palette.text)
  end
  local status = painter.newBatch()
  local shown
  layerNode(scene, 1, function()
    local percent = math.floor(progress.value * 100)
    if percent ~= shown then
      shown = percent
      status:clear()
      status:text(percent >= 100 and "UPDATE DONE" or ("UPDATING " .. percent .. "%"), BAR.x + 16, BAR.y + 17, 2,
                  percent >= 100 and palette.fill or palette.text)
    end
    texts:draw()
    status:draw()
  end)

  return scene, function(hover) closeHover = hover end
end

-- The update bar's share (0 to 1): it fills in ten seconds, a step every
-- frame, and starts again after a short rest.
local function scheduleProgress(progress)
  local rest = 0
  director:getScheduler():scheduleScriptFunc(function(dt)
    if progress.value < 1 then
      progress.value = math.min(1, progress.value + dt / 10)
    else
      rest = rest + dt
      if rest >= 2 then progress.value, rest = 0, 0 end
    end
  end, 0, false)
end

-- Opens the hall in the running director.
local function show()
  local progress = {value = 0}
  scheduleProgress(progress)
  local scene, setCloseHover = build(progress)
  if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

  -- The window: dragged by the header (the shell moves it), closed by the
  -- close control or Escape, as the client's own window is.
  local window = WindModule:getInstance()
  window:setVitureTitleH(HEADER)
  local function onClose(lParam)
    local x, y = window:lowerWord(lParam), HEIGHT - window:highWord(lParam)
    return x >= CLOSE.x and x < CLOSE.x + CLOSE.w and y >= CLOSE.y and y < CLOSE.y + CLOSE.h
  end
  local pressedOnClose = false
  local function close()
    release_print("demo: closed")
    window:sendWindowMessage(WM_CLOSE, 0, 0)
  end
  window:regWndPro(function(message, wParam, lParam)
    if message == WM_KEYDOWN and wParam == VK_ESCAPE then
      close()
    elseif message == WM_MOUSEMOVE then
      setCloseHover(onClose(lParam))
    elseif message == WM_LBUTTONDOWN then
      pressedOnClose = onClose(lParam)
    elseif message == WM_LBUTTONUP then
      if pressedOnClose and onClose(lParam) then close() end
      pressedOnClose = false
    end
  end)
end

return {show = show}
