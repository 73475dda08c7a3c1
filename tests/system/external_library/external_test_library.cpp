// A small outside library for the outside-call tests and benchmark. Every function counts its
// calls, so a test can tell that a refused call reached nothing. The weighted sums give each
// argument position its own weight, so arguments passed out of order or in the wrong register
// change the result.
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
int g_calls = 0;
char g_text[256];
} // namespace

extern "C" {

double call_count() {
    return g_calls;
}

double answer() {
    ++g_calls;
    return 42;
}

double add(double a, double b) {
    ++g_calls;
    return a + b;
}

// The work of the built-in lengthdir_x, for the benchmark that sets the two side by side.
double length_x(double length, double direction) {
    return length * std::cos(direction * 3.14159265358979323846 / 180.0);
}

// Text in, real out and text out: the library's own buffer is overwritten by the next call,
// so the caller must copy a text result.
double text_length(const char* s) {
    ++g_calls;
    return s ? double(std::strlen(s)) : -1;
}

const char* greet(const char* name) {
    ++g_calls;
    std::snprintf(g_text, sizeof g_text, "hello %s", name ? name : "(null)");
    return g_text;
}

const char* no_text() {
    ++g_calls;
    return nullptr;
}

// Mixed kinds: each position weighted so order and kind mistakes show.
double mixed(const char* a, double b, const char* c, double d) {
    ++g_calls;
    return double(std::strlen(a)) * 1000 + b * 100 + double(std::strlen(c)) * 10 + d;
}

const char* join(double n, const char* a, const char* b) {
    ++g_calls;
    std::snprintf(g_text, sizeof g_text, "%g:%s+%s", n, a, b);
    return g_text;
}

// Entry points exported as function pointers, as a GL loader exports them: one leads to
// mixed, one is empty.
double (*lazy_test_pointer)(const char*, double, const char*, double) = mixed;
void* lazy_test_empty_pointer = nullptr;
}

// sumN(a1..aN) = a1 * 1 + a2 * 2 + ... + aN * N, for N from 1 to 16.
#define A(k) double a##k
#define W(k) a##k* k
extern "C" {
double sum1(A(1)) {
    return ++g_calls, W(1);
}
double sum2(A(1), A(2)) {
    return ++g_calls, W(1) + W(2);
}
double sum3(A(1), A(2), A(3)) {
    return ++g_calls, W(1) + W(2) + W(3);
}
double sum4(A(1), A(2), A(3), A(4)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4);
}
double sum5(A(1), A(2), A(3), A(4), A(5)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5);
}
double sum6(A(1), A(2), A(3), A(4), A(5), A(6)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6);
}
double sum7(A(1), A(2), A(3), A(4), A(5), A(6), A(7)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7);
}
double sum8(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8);
}
double sum9(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9);
}
double sum10(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10);
}
double sum11(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10), A(11)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11);
}
double sum12(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10), A(11), A(12)) {
    return ++g_calls,
           W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11) + W(12);
}
double sum13(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10), A(11), A(12), A(13)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11) +
                          W(12) + W(13);
}
double sum14(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10), A(11), A(12), A(13),
             A(14)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11) +
                          W(12) + W(13) + W(14);
}
double sum15(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10), A(11), A(12), A(13),
             A(14), A(15)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11) +
                          W(12) + W(13) + W(14) + W(15);
}
double sum16(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10), A(11), A(12), A(13),
             A(14), A(15), A(16)) {
    return ++g_calls, W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11) +
                          W(12) + W(13) + W(14) + W(15) + W(16);
}
}
