// Nested loops over a two-dimensional array.
var g, i, j, s, r;
for (i = 0; i < 300; i += 1)
    for (j = 0; j < 300; j += 1)
        g[i, j] = i * j;
s = 0;
for (r = 0; r < 10; r += 1)
    for (i = 0; i < 300; i += 1)
        for (j = 0; j < 300; j += 1)
            s += g[i, j] mod 10;
show_debug_message(s);
