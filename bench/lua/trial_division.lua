-- Counts the primes below a bound by trial division, walking the candidates downwards.
local count = 0
local n = 60000
while n > 1 do
    local is_prime = 1
    local d = 2
    while d * d <= n do
        if n % d == 0 then
            is_prime = 0
            break
        end
        d = d + 1
    end
    count = count + is_prime
    n = n - 1
end
print(count)
