// Whether memory that Kinloom frees and takes again often (the tree nodes'
// pool, the small blocks of support/small_blocks.h) is kept for reuse. Sanitizer builds
// give every object its own allocation instead, so that one used after it
// was freed, freed twice or never freed is caught.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KL_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KL_POOLED 0
#endif
#endif
#ifndef KL_POOLED
#define KL_POOLED 1
#endif
