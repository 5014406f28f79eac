-- The same work as sieve.vrnm.
local n = 10000000
local flags = {}
for i = 0, n do flags[i] = 0 end
local count = 0
for i = 2, n do
  if flags[i] == 0 then
    count = count + 1
    local j = i * 2
    while j <= n do
      flags[j] = 1
      j = j + i
    end
  end
end
print(count)
