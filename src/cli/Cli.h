#pragma once
// u830pack's commands: parses the arguments (UTF-8, the program's name first) and carries out
// the command. Returns the exit status (Batch.h).
#include <string>
#include <vector>

int RunU830Pack(const std::vector<std::string>& Arguments);
