-- A loop calling a function with two arguments.
local function scaled(a, b)
    return (a * b) % 1000
end
local s = 0
for i = 0, 299999 do s = s + scaled(i, 7) end
print(s)
