// Calls of math functions.
var i, s;
s = 0;
for (i = 1; i <= 1000000; i += 1) {
    s += sin(i) * cos(i) + sqrt(i) + abs(-i) + floor(i / 3) + power(i, 0.5);
}
show_debug_message(floor(s));
