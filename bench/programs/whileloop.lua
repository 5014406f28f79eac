-- The same work as whileloop.vrnm.
local i, n = 0, 0
while i < 10000000 do
  i = i + 1
  if i % 3 == 0 or i % 5 == 0 then n = n + 1 end
end
print(n)
