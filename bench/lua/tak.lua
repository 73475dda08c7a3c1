-- A recursive function with three arguments: Takeuchi's function.
local function tak(x, y, z)
    if y >= x then return z end
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
end
print(tak(22, 16, 8))
