// A banner with the player's sprite bouncing under it while the title waits.
draw_set_color(c_navy);
draw_rectangle(40, 60, 280, 110, false);
draw_set_color(c_yellow);
draw_rectangle(40, 60, 280, 110, true);
var t;
t = alarm[0] / title_steps;
draw_sprite(spr_player, 0, 60 + 200 * (1 - t), 160 - abs(sin(t * 12)) * 30);
