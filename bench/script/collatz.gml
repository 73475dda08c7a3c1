// While loops with locals: total Collatz steps of the first numbers.
var k, n, total;
total = 0;
k = 1;
while (k < 60000) {
    n = k;
    while (n != 1) {
        if (n mod 2 == 0) n = n / 2 else n = 3 * n + 1;
        total += 1;
    }
    k += 1;
}
show_debug_message(total);
