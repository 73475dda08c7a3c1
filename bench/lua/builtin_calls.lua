-- 300,000 calls of a library function in a loop.
local s = 0
for i = 0, 299999 do s = s + math.abs(i - 150000) end
print(s)
