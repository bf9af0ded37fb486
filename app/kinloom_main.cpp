// The kinloom program. Every allocation of the program goes through
// Kinloom's allocation wrapper, so that running out of memory is the fatal
// stop and option -a logs every allocation and release.
#include <cstddef>
#include <new>

#include "app/session.h"
#include "support/fatal.h"

namespace {
constexpr const char* new_site = "operator new";
void* allocate_nonzero(std::size_t n) { return __allocate(n ? n : 1, new_site, 0); }
void release(void* p) {
  if (p) __deallocate(p, new_site, 0);
}
}  // namespace

void* operator new(std::size_t n) { return allocate_nonzero(n); }
void* operator new[](std::size_t n) { return allocate_nonzero(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate_nonzero(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate_nonzero(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

int main(int argc, char** argv) { kinloom_main(argc, argv); }
