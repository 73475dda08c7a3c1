-- A function called with an instance, reading and writing the instance's fields.
local self = {count = 0, step = 7}
local function advance(inst, a)
    inst.count = (inst.count + inst.step * a) % 1000
    return inst.count
end
local s = 0
for i = 0, 299999 do s = s + advance(self, i) end
print(s)
