-- Writes a 100000-line program of assignments, loops and calls on a few hundred variables,
-- to time the compiler: lua5.4 gencompile.lua > big.vrnm
local n, lines = 300, {"language vornic"}
local names = {}
for i = 0, n - 1 do names[#names + 1] = "v" .. i end
lines[#lines + 1] = "dim " .. table.concat(names, ", ")
lines[#lines + 1] = "dim r#, s$"
local seed = 12345
local function rand(m)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % m
end
while #lines < 99999 do
  local k, a, b, c = rand(5), rand(n), rand(n), rand(n)
  if k == 0 then
    lines[#lines + 1] = string.format("v%d = v%d + v%d * 3 - (v%d %% 7)", a, b, c, a)
  elseif k == 1 then
    lines[#lines + 1] = string.format("for v%d = 1 to 2: v%d = v%d + 1: next", a, b, b)
  elseif k == 2 then
    lines[#lines + 1] = string.format("r# = r# / 2.5 + v%d", c)
  elseif k == 3 then
    lines[#lines + 1] = string.format("if v%d > v%d then v%d = v%d lor 1 endif", a, b, c, a)
  else
    lines[#lines + 1] = string.format("s$ = \"x\" + v%d : print \"\";", a)
  end
end
lines[#lines + 1] = "printr v1"
print(table.concat(lines, "\n"))
