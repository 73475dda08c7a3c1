// scr_spawn_wave(): a row of six saucers along the top; each wave flies faster than the last.
var i;
for (i = 0; i < 6; i += 1)
    instance_create(70 + i * 42, 32, obj_enemy);
show_debug_message("wave " + string(global.wave));
