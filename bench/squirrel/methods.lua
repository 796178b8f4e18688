-- Method calls on class instances.
local Point = {}
Point.__index = Point
function Point.new(a, b) return setmetatable({x = a, y = b}, Point) end
function Point:add(o) self.x = self.x + o.x; self.y = self.y + o.y; return self end
function Point:norm1()
  local ax = self.x < 0 and -self.x or self.x
  local ay = self.y < 0 and -self.y or self.y
  return ax + ay
end
local p, d, sum = Point.new(0, 0), Point.new(1, -2), 0
for i = 0, 8999999 do
  p:add(d)
  sum = sum + p:norm1() % 10
end
print(sum)
