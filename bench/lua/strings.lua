-- String building with the string functions.
local n = 0
local s = ""
for i = 0, 200000 - 1 do
    local t = string.upper(string.sub("abcdef" .. tostring(i), 2, 5))
    n = n + #t + string.byte(t)
    s = s .. string.char(65 + i % 26)
    if #s >= 100 then s = "" end
end
print(n)
