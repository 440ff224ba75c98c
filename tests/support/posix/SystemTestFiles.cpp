/*
 * Linux implementations of the test helpers. Child processes start through posix_spawnp with stdin
 * on a pipe, and end when their owner closes that pipe and reaps them. TLockHolder runs flock(1)
 * this way and reads a readiness line from a second pipe. The other classes set the file-size
 * limit, a read-only folder, an environment variable or an alarm and undo it on destruction, and
 * the reference gzip helpers run gzip through the shell.
 */
#include "GzipCheck.h"
#include "TestFiles.h"

#include "SystemTestFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

void WriteScript(const std::string& FileName, const std::string& Text) {
  WriteBytes(FileName, TBytes(Text.begin(), Text.end()));
  ::chmod(FileName.c_str(), 0755);
}

int OpenDescriptorCount() {
  int N = 0;
  // The listing includes the descriptor this iteration itself holds open on /proc/self/fd.
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) ++N;
  return N;
}

std::string TestProgramDir() { return U8String(std::filesystem::read_symlink("/proc/self/exe").parent_path()) + "/"; }

namespace {
// A child process with its stdin on a pipe; closing the pipe lets it end.
struct TPipedChild {
  int Pid = -1;
  int StdinWriteEnd = -1;

  // Starts Argv with stdout on StdoutFd (-1: the test's own). False when it did not start.
  bool Start(const std::vector<std::string>& Argv, int StdoutFd) {
    int In[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 action still gives it the read end as
    // stdin.
    if (::pipe2(In, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, In[0], 0);
    if (StdoutFd >= 0) posix_spawn_file_actions_adddup2(&Actions, StdoutFd, 1);
    std::vector<char*> Args;
    for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    pid_t P = -1;
    const int Rc = ::posix_spawnp(&P, Args[0], &Actions, nullptr, Args.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    ::close(In[0]);
    // The parent drops the read end at once, since the child has its own copy as stdin. On failure
    // the write end is closed too.
    if (Rc != 0) {
      ::close(In[1]);
      return false;
    }
    Pid = P;
    StdinWriteEnd = In[1];
    return true;
  }

  // Closing the write end gives the child end of file, and only then is waitpid reached, which
  // would otherwise block on a child waiting in its read. EINTR restarts the wait.
  ~TPipedChild() {
    if (StdinWriteEnd >= 0) ::close(StdinWriteEnd);
    if (Pid > 0) {
      int Status = 0;
      while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
      }
    }
  }
};
}  // namespace

struct TLockHolder::TChild : TPipedChild {};
struct TRunningProgram::TChild : TPipedChild {};

TLockHolder::TLockHolder(const std::string& FileName) : FChild(std::make_unique<TChild>()) {
  int Ready[2];
  if (::pipe2(Ready, O_CLOEXEC) != 0) return;
  // The child prints once flock(1) holds the lock, then waits for its stdin to close.
  const bool Started = FChild->Start({"flock", "-x", FileName, "sh", "-c", "echo locked; read _"}, Ready[1]);
  ::close(Ready[1]);
  if (Started) {
    pollfd P{Ready[0], POLLIN, 0};
    char C = 0;
    // Held only when the first byte, the 'l' of "locked", arrives within 10 000 ms.
    FHeld = ::poll(&P, 1, 10000) == 1 && ::read(Ready[0], &C, 1) == 1 && C == 'l';
  }
  ::close(Ready[0]);
  // A flock still waiting for the lock would not end when stdin closes, so it is killed before the
  // destructor waits for it.
  if (!FHeld && FChild->Pid > 0) ::kill(FChild->Pid, SIGTERM);
}

TLockHolder::~TLockHolder() = default;

TRunningProgram::TRunningProgram(const std::string& FileName) {
  auto Child = std::make_unique<TChild>();
  // If /dev/null cannot be opened, Null is −1 and the child keeps the test's stdout. FChild stays
  // null when the start fails.
  const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Child->Start({FileName}, Null)) FChild = std::move(Child);
  if (Null >= 0) ::close(Null);
}

TRunningProgram::~TRunningProgram() = default;

TFileSizeLimit::TFileSizeLimit(unsigned long Bytes) {
  rlimit L{};
  ::getrlimit(RLIMIT_FSIZE, &L);
  // Only the soft limit is saved and changed; the hard limit stays as it was.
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

// SIGALRM's default action ends the process; the destructor cancels the pending alarm.
THangGuard::THangGuard(unsigned Seconds) { ::alarm(Seconds); }
THangGuard::~THangGuard() { ::alarm(0); }

// The real gzip from Debian; the Linux tests keep it as their reference beside zlib.
namespace {
int Shell(const std::string& Command) {
  const int Status = std::system(Command.c_str());
  // The shell's exit status, or −1 when it did not exit normally, such as when a signal killed it.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}
}  // namespace

bool ReferenceGzipTest(const std::string& File) { return Shell("gzip -t '" + File + "' 2>/dev/null") == 0; }

TBytes ReferenceGunzip(const std::string& File) {
  TTempDir Dir;
  // The output lands in a temporary folder removed on return; a failed gzip gives empty bytes.
  if (Shell("gzip -dc '" + File + "' > '" + Dir.Path() + "out'") != 0) return {};
  return ReadBytes(Dir.Path() + "out");
}

TBytes ReferenceGzip(const TBytes& Data, const char* Options) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "in", Data);
  if (Shell("gzip -c " + std::string(Options) + " '" + Dir.Path() + "in' > '" + Dir.Path() + "in.gz'") != 0)
    throw std::runtime_error("gzip failed");
  return ReadBytes(Dir.Path() + "in.gz");
}

std::string RealGzipProgram() { return "/usr/bin/gzip"; }
std::string RealZipProgram() { return "/usr/bin/zip"; }

std::string FullDiskFile() { return "/dev/full"; }
std::string FullDiskText() { return "No space left on device"; }

std::string FileNotFoundText() { return "No such file or directory"; }
std::string PathNotFoundText() { return "No such file or directory"; }

TReadOnlyFolder::TReadOnlyFolder(const std::string& Folder) : FFolder(Folder) {
  // Root ignores permission bits, so only a read-only mount stops it.
  if (::geteuid() == 0) {
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") != 0) {
      FReason = std::string("a read-only tmpfs cannot be mounted here (") + std::strerror(errno) + ")";
      return;
    }
    FMounted = true;
  } else if (::chmod(Folder.c_str(), 0555) != 0) {
    FReason = std::string("chmod failed (") + std::strerror(errno) + ")";
    return;
  }
  // Whatever was done, a file must now be refused, or the tests would prove nothing.
  const std::string Probe = Folder + "/.probe";
  const int Fd = ::open(Probe.c_str(), O_CREAT | O_WRONLY, 0644);
  if (Fd >= 0) {
    ::close(Fd);
    ::unlink(Probe.c_str());
    FReason = "the folder still takes new files";
    return;
  }
  FMade = true;
}

TReadOnlyFolder::~TReadOnlyFolder() {
  // MNT_DETACH detaches the mount even while it is busy. Without a mount, the folder gets mode
  // 0755 back.
  if (FMounted)
    ::umount2(FFolder.c_str(), MNT_DETACH);
  else
    ::chmod(FFolder.c_str(), 0755);
}

TEnvironmentVariable::TEnvironmentVariable(const char* Name, const char* Value) : FName(Name) {
  // The old value is copied and its presence recorded, so the destructor can tell an unset
  // variable from an empty one.
  if (const char* Old = std::getenv(Name)) {
    FOld = Old;
    FHadOld = true;
  }
  if (Value)
    ::setenv(Name, Value, 1);
  else
    ::unsetenv(Name);
}

TEnvironmentVariable::~TEnvironmentVariable() {
  if (FHadOld)
    ::setenv(FName.c_str(), FOld.c_str(), 1);
  else
    ::unsetenv(FName.c_str());
}
