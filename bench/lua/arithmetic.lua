-- An arithmetic loop over locals.
local s = 0
for i = 0, 3000000 - 1 do
    s = s + i * 2 - i / 4 + math.fmod(i, 7)
end
print(math.floor(s))
