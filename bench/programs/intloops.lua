-- The same work as intloops.vrnm.
local s = 0
for i = 1, 20000 do
  for j = 1, 1000 do
    s = s + i * (j % 7)  -- "%" binds tighter than "*" in the BASIC dialect
  end
end
-- BASIC's INT is 32 bits and wraps.
print(((s + 0x80000000) & 0xFFFFFFFF) - 0x80000000)
