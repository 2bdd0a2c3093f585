#pragma once
// Starting another program: never through a shell, each argument passed as
// it is, not waited for.
#include <string>
#include <vector>

namespace qvp {

// The folder of the running program's executable ("" when unknown).
std::string ExecutableFolder();

// Starts `path` with argv[0] = path and then `arguments`, in a session of its
// own, with the program's environment and current folder. The child is
// reaped in the background. False with the system's error number otherwise.
bool SpawnDetached(const std::string& path, const std::vector<std::string>& arguments, int& error);

}  // namespace qvp
