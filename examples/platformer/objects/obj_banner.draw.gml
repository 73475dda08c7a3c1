// The end screens have no text: a gold star and one coin per ten points for the goal, a red
// cross for a lost game. The hero stands beside either.
if (won) {
    draw_set_color(c_yellow);
    draw_triangle(160, 40, 120, 130, 200, 130, false);
    draw_triangle(160, 150, 120, 70, 200, 70, false);
    var i;
    for (i = 0; i < score div 10; i += 1)
        draw_sprite(spr_coin, 0, 40 + (i mod 20) * 12, 170 + (i div 20) * 12);
} else {
    draw_set_color(c_red);
    draw_line_width(110, 50, 210, 150, 12);
    draw_line_width(210, 50, 110, 150, 12);
}
draw_sprite_ext(spr_player, 0, 240, 100, 2, 2, 0, c_white, 1);
