// Fall while nothing solid is underfoot; the landing itself is the collision with a wall.
if (place_free(x, y + 1))
    gravity = 0.5;
else
    gravity = 0;
if (vspeed > fall_limit) vspeed = fall_limit;
