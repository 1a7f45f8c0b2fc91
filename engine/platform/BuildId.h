#pragma once
// The identity of the running build: the GNU build id the linker wrote into the executable (a
// hash of everything linked), as lowercase hex. Two builds that differ in any byte of their code
// have different ids, so a record of a session can tell the build that made it.
//
// Read from the executable's program headers in memory: nothing is opened or hashed. A program
// linked without a build id reads as "none".

#include <string>

namespace engine {

std::string BuildId();

}  // namespace engine
