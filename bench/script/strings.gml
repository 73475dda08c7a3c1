// String building with the string functions.
var i, s, t, n;
n = 0;
s = "";
for (i = 0; i < 200000; i += 1) {
    t = string_upper(string_copy("abcdef" + string(i), 2, 4));
    n += string_length(t) + ord(t);
    s += chr(65 + i mod 26);
    if (string_length(s) >= 100) s = "";
}
show_debug_message(n);
