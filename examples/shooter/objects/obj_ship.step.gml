// The arrow keys move the ship inside the lower half of the room.
if (keyboard_check(vk_left)) x = max(x - ship_speed, 8);
if (keyboard_check(vk_right)) x = min(x + ship_speed, room_width - 8);
if (keyboard_check(vk_up)) y = max(y - ship_speed, room_height div 2);
if (keyboard_check(vk_down)) y = min(y + ship_speed, room_height - 8);
if (cooldown > 0) cooldown -= 1;
if (safe > 0) safe -= 1;
