-- The same work as strings.vrnm.
local s, total = "", 0
for i = 1, 1000000 do
  s = s .. "ab" .. i
  if i % 1000 == 0 then
    total = total + 1
    s = ""
  end
end
print(total)
