-- The sieve of Eratosthenes over a one-dimensional array, repeated.
local n = 32000
local flags = {}
local count
for r = 0, 29 do
    for i = 0, n - 1 do flags[i] = 1 end
    count = 0
    for i = 2, n - 1 do
        if flags[i] == 1 then
            count = count + 1
            for j = i + i, n - 1, i do flags[j] = 0 end
        end
    end
end
print(count)
