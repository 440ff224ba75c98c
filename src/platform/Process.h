#pragma once
// Starting an external program and waiting for it. The arguments are a list, so paths with
// spaces stay whole; no shell is involved.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A program started and not yet waited for, so that the caller can work while it runs.
class TStartedProgram {
public:
  // Starts Program with Args in the current directory. Raises EProgramError, naming the
  // program and the system's reason, when it cannot start. Timeout counts from here.
  TStartedProgram(const std::string& Program, const std::vector<std::string>& Args,
                  std::chrono::milliseconds Timeout = std::chrono::seconds(60));
  // A program never waited for (the caller's work failed) is killed and reaped.
  ~TStartedProgram();
  TStartedProgram(const TStartedProgram&) = delete;
  TStartedProgram& operator=(const TStartedProgram&) = delete;

  // Waits for the program to end. Raises EProgramError, naming the program, how it ended and
  // the last lines it printed, when it ends with a non-zero status or by a signal, or has not
  // ended within the time limit (it is then killed). Call it once.
  void Wait();

  struct TState;  // the backend's

private:
  std::unique_ptr<TState> FState;
};

// Starts Program and waits for it, with TStartedProgram's errors.
void RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                std::chrono::milliseconds Timeout = std::chrono::seconds(60));
