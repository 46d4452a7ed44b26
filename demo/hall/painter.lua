-- Batches of coloured triangles drawn straight through the `gl` module: one
-- shader program with a colour for each corner, so a batch can hold colour
-- gradients and the pixel font's texts and still be drawn with one call.

local font = require("hall.font")

local GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW, GL_FLOAT, GL_TRIANGLES = 0x8892, 0x88E8, 0x1406, 4
local GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_LINK_STATUS = 0x8B31, 0x8B30, 0x8B82
local GL_BLEND, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA = 0x0BE2, 0x0302, 0x0303
local POSITION, COLOR = 0, 1           -- attribute locations, bound before the link
local FLOATS = 6                       -- x, y, r, g, b, a
local STRIDE = FLOATS * 4              -- bytes

local VERTEX_SOURCE = [[
#version 120
attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
]]
local FRAGMENT_SOURCE = [[
#version 120
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
]]

-- The program is built at the first draw, when the window's context is current.
local program, projectionLocation

local function compile(kind, source)
  local shader = gl._createShader(kind)
  gl._shaderSource(shader, source)
  gl._compileShader(shader)
  return shader
end

local function buildProgram()
  program = gl._createProgram()
  gl._attachShader(program, compile(GL_VERTEX_SHADER, VERTEX_SOURCE))
  gl._attachShader(program, compile(GL_FRAGMENT_SHADER, FRAGMENT_SOURCE))
  gl._bindAttribLocation(program, POSITION, "a_position")
  gl._bindAttribLocation(program, COLOR, "a_color")
  gl._linkProgram(program)
  if gl._getProgramParameter(program, GL_LINK_STATUS) == 0 then
    release_print("demo: the hall's shader did not link: " .. tostring(gl._getProgramInfoLog(program)))
  end
  projectionLocation = gl._getUniformLocation(program, "u_projection")
end

-- The window's orthographic projection: one unit a pixel, origin at the lower left.
local function projection()
  local size = cc.Director:getInstance():getWinSize()
  return {2 / size.width, 0, 0, 0, 0, 2 / size.height, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}
end

local Batch = {}
Batch.__index = Batch

local function newBatch()
  return setmetatable({floats = {}, changed = true}, Batch)
end

function Batch:clear()
  self.floats = {}
  self.changed = true
end

local function corner(floats, x, y, c)
  local n = #floats
  floats[n + 1], floats[n + 2] = x, y
  floats[n + 3], floats[n + 4], floats[n + 5], floats[n + 6] = c[1], c[2], c[3], c[4] or 1
end

-- A rectangle from `bottom` colour at its lower edge to `top` at its upper edge.
function Batch:gradient(x, y, width, height, bottom, top)
  local f = self.floats
  corner(f, x, y, bottom) corner(f, x + width, y, bottom) corner(f, x, y + height, top)
  corner(f, x + width, y, bottom) corner(f, x + width, y + height, top) corner(f, x, y + height, top)
  self.changed = true
end

function Batch:rect(x, y, width, height, colour)
  self:gradient(x, y, width, height, colour, colour)
end

-- `text` in the pixel font, its lower left corner at (x, y).
function Batch:text(text, x, y, scale, colour)
  font.layout(text, x, y, scale, function(rx, ry, rw, rh) self:rect(rx, ry, rw, rh, colour) end)
end

function Batch:draw()
  if not program then buildProgram() end
  local count = #self.floats
  if count == 0 then return end
  if not self.buffer then self.buffer = gl._createBuffer() end
  gl._bindBuffer(GL_ARRAY_BUFFER, self.buffer)
  if self.changed then
    gl.bufferData(GL_ARRAY_BUFFER, count, self.floats, GL_DYNAMIC_DRAW)
    self.changed = false
  end
  gl._useProgram(program)
  gl.uniformMatrix4fv(projectionLocation, false, 16, projection())
  gl.enable(GL_BLEND)
  gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)
  gl.enableVertexAttribArray(POSITION)
  gl.enableVertexAttribArray(COLOR)
  gl.vertexAttribPointer(POSITION, 2, GL_FLOAT, false, STRIDE, 0)
  gl.vertexAttribPointer(COLOR, 4, GL_FLOAT, false, STRIDE, 8)
  gl.drawArrays(GL_TRIANGLES, 0, count / FLOATS)
  -- Leave the engine's drawing as it expects to find it.
  gl.disableVertexAttribArray(COLOR)
  gl._bindBuffer(GL_ARRAY_BUFFER, 0)
  gl._useProgram(0)
end

return {newBatch = newBatch, textWidth = font.width, textHeight = font.height}
