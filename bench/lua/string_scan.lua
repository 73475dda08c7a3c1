-- Scanning a string one character at a time with sub and byte.
local s = ""
for i = 0, 199 do s = s .. string.char(97 + i % 26) end
local len = #s
local total = 0
for r = 0, 1499 do
    for i = 1, len do
        local ch = string.sub(s, i, i)
        if ch == "e" then total = total + 1 end
        total = total + string.byte(ch) % 3
    end
end
print(total)
