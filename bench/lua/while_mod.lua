-- A while loop over locals with the remainder operator, written the plain way.
local i, s, n = 0, 0, 3000000
while i < n do
    if i % 3 == 0 or i % 5 == 0 then s = s + i % 7 end
    i = i + 1
end
print(s)
