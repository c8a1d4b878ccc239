// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A property that must hold on every input; a broken one stops the fuzzer with a crash report.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(Condition)                                                                      \
    do {                                                                                           \
        if (!(Condition)) {                                                                        \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", #Condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
