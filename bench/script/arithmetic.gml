// An arithmetic loop over locals.
var i, s;
s = 0;
for (i = 0; i < 3000000; i += 1) {
    s = s + i * 2 - i / 4 + (i mod 7);
}
show_debug_message(floor(s));
