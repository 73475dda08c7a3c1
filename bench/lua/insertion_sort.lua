-- Insertion sort of pseudo-random numbers in a table, then a checksum of the order.
local a = {}
local n = 2500
local seed = 12345
for i = 0, n - 1 do
    seed = (seed * 1103 + 12345) % 65536
    a[i] = seed
end
for i = 1, n - 1 do
    local key = a[i]
    local j = i - 1
    while j >= 0 do
        if a[j] <= key then break end
        a[j + 1] = a[j]
        j = j - 1
    end
    a[j + 1] = key
end
local sum = 0
for i = 0, n - 1 do sum = (sum * 31 + a[i]) % 1000003 end
print(sum)
