#include "TestFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TTempDir::TTempDir() {
  std::string Template = (std::filesystem::temp_directory_path() / "u830logo-test-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = Template + "/";
}

TTempDir::~TTempDir() {
  std::error_code Ec;
  std::filesystem::remove_all(FPath, Ec);
}

void WriteBytes(const std::string& FileName, const TBytes& Bytes) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!Out) throw std::runtime_error("cannot write " + FileName);
}

TBytes ReadBytes(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + FileName);
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteScript(const std::string& FileName, const std::string& Text) {
  WriteBytes(FileName, TBytes(Text.begin(), Text.end()));
  ::chmod(FileName.c_str(), 0755);
}

int OpenDescriptorCount() {
  int N = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) ++N;
  return N;
}

TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed) {
  TBytes R(Count);
  std::uint32_t X = Seed ? Seed : 1;
  for (auto& B : R) {
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    B = static_cast<std::uint8_t>(X >> 24);
  }
  return R;
}

namespace {
// Starts Argv with stdin on a new pipe (returned write end) and stdout on StdoutFd (-1: the
// test's own). Returns the pid, or -1.
int SpawnWithPipe(const std::vector<std::string>& Argv, int StdoutFd, int& StdinWriteEnd) {
  int In[2];
  if (::pipe2(In, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, In[0], 0);
  if (StdoutFd >= 0) posix_spawn_file_actions_adddup2(&Actions, StdoutFd, 1);
  std::vector<char*> Args;
  for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
  Args.push_back(nullptr);
  pid_t Pid = -1;
  const int Rc = ::posix_spawnp(&Pid, Args[0], &Actions, nullptr, Args.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  ::close(In[0]);
  if (Rc != 0) {
    ::close(In[1]);
    return -1;
  }
  StdinWriteEnd = In[1];
  return Pid;
}

void EndChild(int& Pid, int& StdinWriteEnd) {
  if (StdinWriteEnd >= 0) ::close(StdinWriteEnd);
  StdinWriteEnd = -1;
  if (Pid > 0) {
    int Status = 0;
    while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
  }
  Pid = -1;
}
}  // namespace

TLockHolder::TLockHolder(const std::string& FileName) {
  int Ready[2];
  if (::pipe2(Ready, O_CLOEXEC) != 0) return;
  // The child prints once flock(1) holds the lock, then waits for its stdin to close.
  FPid = SpawnWithPipe({"flock", "-x", FileName, "sh", "-c", "echo locked; read _"}, Ready[1], FRelease);
  ::close(Ready[1]);
  if (FPid > 0) {
    pollfd P{Ready[0], POLLIN, 0};
    char C = 0;
    FHeld = ::poll(&P, 1, 10000) == 1 && ::read(Ready[0], &C, 1) == 1 && C == 'l';
  }
  ::close(Ready[0]);
  if (!FHeld) {
    if (FPid > 0) ::kill(FPid, SIGTERM);
    EndChild(FPid, FRelease);
  }
}

TLockHolder::~TLockHolder() { EndChild(FPid, FRelease); }

TRunningProgram::TRunningProgram(const std::string& FileName) {
  const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  FPid = SpawnWithPipe({FileName}, Null, FStdin);
  if (Null >= 0) ::close(Null);
}

TRunningProgram::~TRunningProgram() { EndChild(FPid, FStdin); }

TFileSizeLimit::TFileSizeLimit(unsigned long Bytes) {
  rlimit L{};
  ::getrlimit(RLIMIT_FSIZE, &L);
  FOldSoft = L.rlim_cur;
  L.rlim_cur = Bytes;
  FOldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
  ::setrlimit(RLIMIT_FSIZE, &L);
}

TFileSizeLimit::~TFileSizeLimit() {
  rlimit L{};
  ::getrlimit(RLIMIT_FSIZE, &L);
  L.rlim_cur = FOldSoft;
  ::setrlimit(RLIMIT_FSIZE, &L);
  std::signal(SIGXFSZ, FOldHandler);
}

THangGuard::THangGuard(unsigned Seconds) { ::alarm(Seconds); }
THangGuard::~THangGuard() { ::alarm(0); }
