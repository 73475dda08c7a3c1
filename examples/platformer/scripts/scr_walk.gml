// scr_walk(dx): step sideways by dx unless a wall is in the way; then walk up to the wall.
if (place_free(x + argument0, y))
    x += argument0;
else if (argument0 > 0)
    move_contact_solid(0, argument0);
else
    move_contact_solid(180, -argument0);
