-- While loops with locals: total Collatz steps of the first numbers.
local total = 0
local k = 1
while k < 60000 do
    local n = k
    while n ~= 1 do
        if math.fmod(n, 2) == 0 then n = n / 2 else n = 3 * n + 1 end
        total = total + 1
    end
    k = k + 1
end
print(total)
