// Bounce inside the field (960 x 720); the view follows.
if (x < 8 || x > 952) hspeed = -hspeed;
if (y < 8 || y > 712) vspeed = -vspeed;
