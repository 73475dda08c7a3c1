-- Instance variables in a loop, the way event code uses them: fields of the instance's table.
local self = {x = 0, hp = 100, points = 0, vx = 1.5}
for i = 0, 2999999 do
    self.x = self.x + self.vx
    if self.x > 640 then self.x = self.x - 640 end
    self.hp = self.hp - 1
    if self.hp <= 0 then
        self.hp = 100
        self.points = self.points + 1
    end
end
print(self.points)
