#pragma once

#include <string>
#include <vector>

// The system's own programs that the drive supports run (mkfs.ext4, mount, fsfreeze), and the
// kernel's list of mounts. POSIX only.

// The program's full path, looked up in PATH and in the sbin folders a root shell that is not a
// login shell may lack; empty when it is not installed.
std::string findSystemTool(const std::string& name);

// Runs the program to its end with its output captured into output (when given); its exit code,
// or -1 when it is not installed.
int runSystemTool(const std::vector<std::string>& arguments, std::string* output = nullptr);

// The type of the file system mounted on exactly this folder ("ext4", "fuse.korvel_fault_fs"), as
// /proc/self/mountinfo tells it; empty when nothing is mounted there. Reads the kernel's table
// only, so it never waits on a drive that stopped answering.
std::string mountedTypeAt(const std::string& folder);
