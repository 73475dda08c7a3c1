-- Nested loops over a two-dimensional array.
local g = {}
for i = 0, 299 do
    local row = {}
    g[i] = row
    for j = 0, 299 do row[j] = i * j end
end
local s = 0
for r = 0, 9 do
    for i = 0, 299 do
        for j = 0, 299 do
            s = s + math.fmod(g[i][j], 10)
        end
    end
end
print(math.floor(s))
