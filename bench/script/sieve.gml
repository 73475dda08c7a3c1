// The sieve of Eratosthenes over a one-dimensional array, repeated.
var n, flags, i, j, count, r;
n = 32000;
for (r = 0; r < 30; r += 1) {
    for (i = 0; i < n; i += 1) flags[i] = 1;
    count = 0;
    for (i = 2; i < n; i += 1) {
        if (flags[i]) {
            count += 1;
            for (j = i + i; j < n; j += i) flags[j] = 0;
        }
    }
}
show_debug_message(count);
