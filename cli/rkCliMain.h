#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The command line as a function: parses the arguments (the program's name left out), runs the
// command and returns the exit code. The text goes to out (to err when a report takes out), the
// program's own error lines to err. main runs it behind the exit relay with stdout and stderr; the
// argument tests call it in their own process.
int rkCliMain(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);
