#pragma once

// Marks a function of the audio path: it must never allocate, free, lock or
// make a system call, however deep. Clang 20 and later (the compilers that
// know the attribute) check that at run time when the code is built with
// -fsanitize=realtime: RealtimeSanitizer stops the program at the first such
// call made while the function runs. Other compilers see nothing.
#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define BRASSLING_NONBLOCKING [[clang::nonblocking]]
#endif
#endif

#ifndef BRASSLING_NONBLOCKING
#define BRASSLING_NONBLOCKING
#endif
