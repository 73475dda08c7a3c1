// Instance variables in a loop, the way event code uses them: a built-in position moved by a
// variable, a counter, a condition and a score.
var i;
hp = 100;
points = 0;
vx = 1.5;
for (i = 0; i < 3000000; i += 1) {
    x += vx;
    if (x > 640) x -= 640;
    hp = hp - 1;
    if (hp <= 0) {
        hp = 100;
        points += 1;
    }
}
show_debug_message(points);
