-- Calls of math functions.
local s = 0
for i = 1, 1000000 do
    s = s + math.sin(i) * math.cos(i) + math.sqrt(i) + math.abs(-i) + math.floor(i / 3) + i ^ 0.5
end
print(math.floor(s))
