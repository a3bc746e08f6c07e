#include "engine/foundation/shared_library.h"

#include <dlfcn.h>

namespace vesk {

// The library's own functions are bound at once (a missing one shows here, not at a call)
// and kept out of the program's global names, so they never stand in for another library's.
SharedLibrary::SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::Address(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace vesk
