#pragma once

#include <string>
#include <vector>

// Runs the system tools a benchmark stands on (mkfs.ext4, losetup, mount, fio) without a shell,
// so that no path is ever parsed as shell text.
namespace rkBenchCommand {

// The program's exit status, or -1 when it could not be started or ended on a signal. Its
// standard output goes to `output` when given, else to ours; its standard error stays ours.
int run(const std::vector<std::string>& arguments, std::string* output = nullptr);
// The same, throwing std::runtime_error naming the command unless it exits with 0.
void require(const std::vector<std::string>& arguments, std::string* output = nullptr);

}  // namespace rkBenchCommand
