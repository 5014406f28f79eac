-- The same work as mandelbrot.vrnm, in doubles where BASIC has single precision.
local total = 0
for y = 0, 599 do
  local ci = y * 3.0 / 600 - 1.5
  for x = 0, 599 do
    local cr = x * 3.0 / 600 - 2.0
    local zr, zi, k = 0.0, 0.0, 0
    while k < 100 and zr * zr + zi * zi <= 4.0 do
      local t = zr * zr - zi * zi + cr
      zi = 2.0 * zr * zi + ci
      zr = t
      k = k + 1
    end
    total = total + k
  end
end
print(total // 1000)
