#pragma once
// The browser plug-in library as a game reaches it: loaded by file name, its functions found
// by name and called with the C convention. The library is never unloaded (its GTK thread may
// still run), as the runner never unloads it either.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using QuendrelCall0 = double();
using QuendrelCall1 = double(double);
using QuendrelCall2 = double(double, double);
using QuendrelCall3 = double(double, double, double);
using QuendrelCall4 = double(double, double, double, double);
using QuendrelText = const char*(const char*);
using QuendrelAnswer = const char*();

// A library function by name, typed as the test calls it; a missing one fails the test.
template <typename F> F* quendrel_function(const char* name) {
    static void* library = dlopen(QUENDREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void* function = library ? dlsym(library, name) : nullptr;
    EXPECT_NE(function, nullptr) << name << ": " << (library ? "not exported" : dlerror());
    return reinterpret_cast<F*>(function);
}

// Collects what the process writes to standard error between construction and text().
class StderrCapture {
  public:
    StderrCapture() {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        std::FILE* file = std::tmpfile();
        m_file = file;
        dup2(fileno(file), STDERR_FILENO);
    }
    ~StderrCapture() { text(); }
    std::string text() {
        if (!m_file) return m_text;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::rewind(m_file);
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, m_file))
            m_text.append(buffer, n);
        std::fclose(m_file);
        m_file = nullptr;
        return m_text;
    }

  private:
    int m_saved = -1;
    std::FILE* m_file = nullptr;
    std::string m_text;
};
