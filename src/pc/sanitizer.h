// Whether the address sanitizer watches this build: a stack of one's own must then be told
// of at every switch (ZK_TELL_ASAN), so that it watches that stack as it watches the main one.
// The program's stack (run.cpp) and the libretro core's loop stack both switch stacks.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZK_ASAN)
#define ZK_TELL_ASAN 1
#include <sanitizer/common_interface_defs.h>
#endif
