local total: number = 0
for i, v in {1, 2, 3} do
  if v == 2 then continue end
  total += v
end
local kind = if total > 3 then "big" else "small"
type Point = { x: number, y: number }
local function add(a: Point, b: Point): Point return { x = a.x + b.x, y = a.y + b.y } end
print(kind, add({x = 1, y = 2}, {x = 3, y = 4}).x)
