#pragma once

// Marks a function of the audio path: it must never allocate, free, lock or
// make a system call, however deep. Clang 20 and later check that at run time
// when the code is built with -fsanitize=realtime (RealtimeSanitizer stops
// the program at the first such call made while the function runs); other
// compilers see nothing.
#if defined(__clang__) && __clang_major__ >= 20
    #define BRASSLING_NONBLOCKING [[clang::nonblocking]]
#else
    #define BRASSLING_NONBLOCKING
#endif
