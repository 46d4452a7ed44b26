-- The sample start script: shows that the client's services answer.
-- It keeps a small data file, does 32-bit bit operations and 64-bit decimal
-- arithmetic and counts scheduler ticks. Without a window it ends itself after
-- a few seconds; with one it shows a game-hall screen (hall/scene.lua) until
-- the window is closed by its close control or Escape.

local function say(fmt, ...)
  release_print("demo: " .. string.format(fmt, ...))
end

say("work directory %s", CFileTools:getWorkDir())

-- A data file: how many times the demo has run, kept under save/.
local file = CFileTools:new_local()
local runs = 0
if file:open("save/demo.dat", false) == 1 then
  runs = file:readInt()
end
file:open("save/demo.dat", true)
file:writeInt(runs + 1)
file:writeString("last run of the demo")
file:close()
say("data file save/demo.dat: this is run %d", runs + 1)

-- Bit operations on 32-bit integers.
say("bitand(0xF0F0, 0x0FF0) = %d, bitor(1, 6) = %d, bitxor(5, 3) = %d, bitnot(0) = %d",
    CBitop:bitand(0xF0F0, 0x0FF0), CBitop:bitor(1, 6), CBitop:bitxor(5, 3), CBitop:bitnot(0))

-- 64-bit decimal arithmetic on texts.
say("9007199254740993 + 1 = %s, 123456789 * 987654321 = %s",
    tostring(CLong:plus("9007199254740993", "1")), tostring(CLong:multiply("123456789", "987654321")))

local window = WindModule:getInstance()
say("window mode %d, caption %d, screen %dx%d", window:getWndModule(), window:isTitle(),
    window:getScreenW(), window:getScreenH())

-- A scheduled tick: the engine calls it every half second.
local headless = os.getenv("VELTRINE_HEADLESS") == "1" or (os.getenv("DISPLAY") or "") == ""
local ticks = 0
local function tick(dt)
  ticks = ticks + 1
  say("tick %d", ticks)
  if headless and ticks >= 4 then
    say("done")
    os.exit(0)
  end
end

local entry = cc.Director:getInstance():getScheduler():scheduleScriptFunc(tick, 0.5, false)
say("tick scheduled as entry %d", entry)

-- With a window, the hall screen: it draws with the GL context, which a
-- headless run does not have.
if not headless then require("hall.scene").show() end
