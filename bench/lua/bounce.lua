-- A point bouncing around a box the way step events move things: fields of the instance's
-- table, moved by fields that flip at the walls.
local self = {x = 10, y = 10, dx = 3, dy = 2, bounces = 0}
for t = 0, 999999 do
    self.x = self.x + self.dx
    self.y = self.y + self.dy
    if self.x < 0 or self.x > 640 then
        self.dx = -self.dx
        self.bounces = self.bounces + 1
    end
    if self.y < 0 or self.y > 480 then
        self.dy = -self.dy
        self.bounces = self.bounces + 1
    end
end
print(self.bounces)
