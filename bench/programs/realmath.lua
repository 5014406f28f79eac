-- The same work as realmath.vrnm. Lua works on doubles, BASIC's REAL is single precision,
-- so the last digit may differ.
local x, y = 0.5, 0.0
for i = 1, 10000000 do
  y = y + x * 1.0001 - y / 3.7
end
print(string.format("%g", y))
