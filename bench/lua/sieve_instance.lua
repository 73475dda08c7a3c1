-- The sieve of Eratosthenes over a field of the instance's table, repeated.
local self = {flags = {}}
local n = 32000
local count
for r = 0, 19 do
    for i = 0, n - 1 do self.flags[i] = 1 end
    count = 0
    for i = 2, n - 1 do
        if self.flags[i] == 1 then
            count = count + 1
            for j = i + i, n - 1, i do self.flags[j] = 0 end
        end
    end
end
print(count)
