// The end screens have no text: a gold star and one coin per ten points for the goal, a red
// cross for a lost game. The hero stands beside either.
if (won) {
    // The star: ten triangles from its middle, the rim alternating between its points (radius
    // 60) and the notches between them (radius 24).
    var k, a1, a2, r1, r2;
    draw_set_color(c_yellow);
    for (k = 0; k < 10; k += 1) {
        a1 = degtorad(90 + k * 36);
        a2 = degtorad(90 + (k + 1) * 36);
        r1 = 24 + 36 * ((k + 1) mod 2);
        r2 = 24 + 36 * (k mod 2);
        draw_triangle(160, 100, 160 + r1 * cos(a1), 100 - r1 * sin(a1), 160 + r2 * cos(a2), 100 - r2 * sin(a2), false);
    }
    var i;
    for (i = 0; i < score div 10; i += 1)
        draw_sprite(spr_coin, 0, 40 + (i mod 20) * 12, 180 + (i div 20) * 12);
} else {
    draw_set_color(c_red);
    draw_line_width(110, 50, 210, 150, 12);
    draw_line_width(210, 50, 110, 150, 12);
}
draw_sprite_ext(spr_player, 0, 240, 84, 2, 2, 0, c_white, 1);
