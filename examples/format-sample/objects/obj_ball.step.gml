// Bounce off the room's edges.
if (x < 0 || x > room_width) hspeed = -hspeed;
if (y < 0 || y > room_height) vspeed = -vspeed;
