/*
 * MakeBatch makes the output folder and hands the pictures to TBatch, which runs GeneratePackage
 * on each with up to Jobs worker threads. Workers take picture indices from an atomic counter, and
 * each works in its own cache folder holding its own gzip and zip. Finished prints results in the
 * pictures' order under a mutex and keeps a progress line on a terminal. TOutputClaims makes the
 * earlier of two pictures with the same folded name stem decide its output name first. The batch's
 * exit status is the highest any picture reached.
 */
#include "Batch.h"

#include "Classes.h"
#include "Console.h"
#include "Exceptions.h"
#include "Gbk.h"
#include "OutputName.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <new>
#include <thread>

namespace {
// Claim returns this when the name was free and is now held by the caller.
constexpr std::size_t kNoHolder = std::numeric_limits<std::size_t>::max();
// Batches larger than this show a progress line on a terminal.
constexpr std::size_t kProgressFrom = 5;

// Only bytes 'a' to 'z' change, so UTF-8 bytes of other scripts pass as they are: "abc.Zip"
// becomes "ABC.ZIP".
std::string FoldCase(std::string S) {
  // Names differ only in ASCII letters' case on a case-blind file system (Windows).
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// Blanks a progress line of Width characters, the cursor back at its start.
std::string ClearLine(std::size_t Width) {
  // Width 3 gives "\r   \r": a return, the blanks, and a return back to the line's start.
  std::string Line(Width + 2, ' ');
  Line.front() = Line.back() = '\r';
  return Line;
}

// The bytes are copied into a u8string so the path is taken as UTF-8 whatever the locale.
std::filesystem::path FsPath(const std::string& Utf8) {
  return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
}

// Status starts at kExitDone and the handlers only raise it; Finished is set under FPrintMutex.
struct TPictureResult {
  int Status = kExitDone;
  std::vector<std::string> Messages;  // one line each, unprefixed
  std::string Package;                // the package's path when made
  bool Finished = false;
};

class TBatch;

// A run's host for u830pack: messages collected for the picture, the output name claimed.
class TCliRunHost : public TRunHost {
public:
  TCliRunHost(TBatch& Batch, std::size_t Index, TPictureResult& Result)
      : FBatch(Batch), FIndex(Index), FResult(Result) {}
  void Tell(const TRunNote& Note) override;
  bool ClaimOutputName(const std::string& Name) override;

private:
  TBatch& FBatch;
  std::size_t FIndex;
  TPictureResult& FResult;
};

class TBatch {
public:
  // FClaims gets one stem key per picture, in the pictures' order.
  explicit TBatch(const TBatchOptions& Options)
      : FOptions(Options), FResults(Options.Pictures.size()), FClaims(StemKeys(Options.Pictures)) {
    // Progress shows only for five or more pictures and only when standard error is a terminal.
    FProgress = Options.Pictures.size() >= kProgressFrom && IsTerminal(TStdStream::Err);
    FColourOut = ColourTerminal(TStdStream::Out);
    FColourErr = ColourTerminal(TStdStream::Err);
  }

  int Run() {
    // A Jobs of 0 counts as 1, and the count is capped at the pictures: Jobs 8 with 3 pictures
    // gives 3 threads. No pictures gives 0, and Worker(0) then finds nothing to do.
    const unsigned Workers =
        static_cast<unsigned>(std::min<std::size_t>(std::max(1u, FOptions.Jobs), FOptions.Pictures.size()));
    if (Workers <= 1) {
      Worker(0);
    } else {
      std::vector<std::thread> Threads;
      for (unsigned W = 0; W < Workers; ++W) Threads.emplace_back([this, W] { Worker(W); });
      for (std::thread& T : Threads) T.join();
    }
    // Once all are printed, the last progress line is blanked so the output ends clean.
    if (FProgressShown) WriteStd(TStdStream::Err, ClearLine(FProgressWidth));
    int Status = kExitDone;
    for (const TPictureResult& R : FResults) Status = std::max(Status, R.Status);
    return Status;
  }

  const TBatchOptions& Options() const { return FOptions; }
  TOutputClaims& Claims() { return FClaims; }

private:
  static std::vector<std::string> StemKeys(const std::vector<std::string>& Pictures) {
    std::vector<std::string> Keys;
    for (const std::string& P : Pictures) Keys.push_back(FoldCase(OutputStem(OutputNameBase(ExtractFileName(P)))));
    return Keys;
  }

  // A worker's folder holds gzip and zip, written once, and a folder for each of its pictures:
  // the working files keep the window's names (gzip stores the raw frame's name in the
  // compressed frame), so two runs at once must not share one.
  void Worker(unsigned W) {
    // The picture objects are reused by every picture this worker makes.
    TOwnRunPictures Objects;
    const std::string Cache = UserCacheDir();
    // The process id and the worker number keep two processes and two workers apart. An empty
    // cache directory leaves WorkerDir empty.
    const std::string WorkerDir =
        Cache.empty() ? ""
                      : Cache + "u830logo/" + std::to_string(CurrentProcessId()) + "-" + std::to_string(W + 1) + "/";
    bool ToolsWritten = false;
    for (;;) {
      // The atomic increment hands each index to exactly one worker.
      const std::size_t I = FNext++;
      if (I >= FResults.size()) break;
      MakeOne(I, WorkerDir, ToolsWritten, Objects);
      // Settle runs after each picture, even one refused before it claimed a name, so later
      // pictures with the same key stop waiting for it.
      FClaims.Settle(I);
      Finished(I);
    }
    std::error_code Ignored;
    if (!WorkerDir.empty()) std::filesystem::remove_all(FsPath(WorkerDir), Ignored);
  }

  void MakeOne(std::size_t I, const std::string& WorkerDir, bool& ToolsWritten, TOwnRunPictures& Objects) {
    TPictureResult& R = FResults[I];
    // Without a cache folder, every picture this worker takes fails with the environment status.
    if (WorkerDir.empty()) {
      R.Messages.push_back(NoCacheFolderText(FOptions.Language));
      R.Status = kExitEnvironment;
      return;
    }
    // Each picture gets a folder numbered from 1 inside the worker's folder.
    const std::string WorkBase = WorkerDir + std::to_string(I + 1) + "/";
    try {
      RunPaths Paths(FOptions.OutDir, WorkBase, FOptions.Pictures[I]);
      Paths.ZipProgram = WorkerDir + "zip.exe";
      Paths.GzipProgram = WorkerDir + "gzip.exe";
      if (!ForceDirectories(Paths.WorkDir)) throw EFCreateError(Paths.WorkDir, GetLastOSError());
      // The tools are written once per worker. If writing throws, ToolsWritten stays false and the
      // worker's next picture tries again.
      if (!ToolsWritten) {
        TResourceStream("zip", "file").SaveToFile(Paths.ZipProgram, true);
        TResourceStream("gzip", "file").SaveToFile(Paths.GzipProgram, true);
        ToolsWritten = true;
      }
      TCliRunHost Host(*this, I, R);
      const TRunResult Made =
          GeneratePackage(Paths, FOptions.Pictures[I], FOptions.Buttons, Objects.Pictures(), Host, FOptions.Frame);
      if (Made.Made) {
        R.Package = Made.UpdatePackage;
        if (Made.ReduceStrength > 0)
          R.Messages.push_back(ReducedText(Made.CapacityLabel, Made.ReduceStrength, Made.Psnr, FOptions.Language));
      } else {
        // A run that returns unmade without throwing was refused, and the host already recorded
        // why.
        R.Status = std::max(R.Status, kExitRefused);
      }
    } catch (const EInvalidGraphic& E) {  // a picture that cannot be read: the input's fault
      R.Messages.push_back(E.Message());
      R.Status = std::max(R.Status, kExitRefused);
    } catch (const EFOpenError& E) {  // a missing picture, a folder
      R.Messages.push_back(E.Message());
      R.Status = std::max(R.Status, kExitRefused);
    } catch (const Exception& E) {
      R.Messages.push_back(E.Message());
      R.Status = kExitEnvironment;
    } catch (const std::bad_alloc&) {
      R.Messages.push_back(FOptions.Language == TLanguage::Chinese ? "内存不足" : "out of memory");
      R.Status = kExitEnvironment;
    }
    std::error_code Ignored;
    // The picture's folder is removed whatever the outcome, and a failed removal is ignored.
    std::filesystem::remove_all(FsPath(WorkBase), Ignored);
  }

  // Prints the results of every picture up to the first unfinished one, in the pictures' order.
  void Finished(std::size_t I) {
    // Finished is called from every worker, so printing and counting happen under one lock.
    std::lock_guard Lock(FPrintMutex);
    FResults[I].Finished = true;
    ++FDone;
    bool Cleared = !FProgressShown;
    // Only the finished prefix is printed. With pictures 0 and 2 done and 1 running, only 0
    // prints; when 1 finishes, 1 and 2 print together.
    for (; FPrinted < FResults.size() && FResults[FPrinted].Finished; ++FPrinted) {
      const TPictureResult& R = FResults[FPrinted];
      const std::string& Picture = FOptions.Pictures[FPrinted];
      // The progress line is blanked once, before the first text printed over it.
      if (!Cleared && (!R.Messages.empty() || !R.Package.empty())) {
        WriteStd(TStdStream::Err, ClearLine(FProgressWidth));
        Cleared = true;
      }
      // A picture's messages, then its package: on one terminal they read in the pictures' order.
      std::string Err;
      for (const std::string& M : R.Messages) {
        const std::string Line = Picture + ": " + OneLine(M);
        // Messages of a picture that still made its package print in yellow and the others in red,
        // but only when standard error takes colour.
        Err += FColourErr ? (R.Status == kExitDone ? "\x1b[33m" : "\x1b[31m") + Line + "\x1b[0m\n" : Line + "\n";
      }
      if (!Err.empty()) WriteStd(TStdStream::Err, Err);
      if (!R.Package.empty())
        WriteStd(TStdStream::Out, FColourOut ? "\x1b[32m" + R.Package + "\x1b[0m\n" : R.Package + "\n");
    }
    // The counter is redrawn after the printing unless all are done. FProgressWidth keeps the
    // longest line, so ClearLine covers it.
    if (FProgress && FDone < FResults.size()) {
      const std::string Line = "u830pack: " + std::to_string(FDone) + "/" + std::to_string(FResults.size());
      FProgressWidth = std::max(FProgressWidth, Line.size());
      WriteStd(TStdStream::Err, "\r" + Line);
      FProgressShown = true;
    }
  }

  const TBatchOptions& FOptions;
  std::vector<TPictureResult> FResults;
  TOutputClaims FClaims;
  std::atomic<std::size_t> FNext{0};
  std::mutex FPrintMutex;
  std::size_t FPrinted = 0, FDone = 0, FProgressWidth = 0;
  bool FProgress = false, FProgressShown = false, FColourOut = false, FColourErr = false;
};

// A busy note sets the environment status, a wrong-size note only adds its message, and every
// other note refuses the picture.
void TCliRunHost::Tell(const TRunNote& Note) {
  FResult.Messages.push_back(NoteText(Note, FBatch.Options().Language));
  // The size warning lets the run go on; the other notes refuse the picture.
  if (Note.Kind == TRunNote::Busy)
    FResult.Status = kExitEnvironment;
  else if (Note.Kind != TRunNote::WrongSize)
    FResult.Status = std::max(FResult.Status, kExitRefused);
}

// A name already held fails this picture's claim, and the message names the picture holding it.
bool TCliRunHost::ClaimOutputName(const std::string& Name) {
  const std::size_t Holder = FBatch.Claims().Claim(FIndex, Name);
  if (Holder == kNoHolder) return true;
  FResult.Messages.push_back(SameNameText(FBatch.Options().Pictures[Holder], Name, FBatch.Options().Language));
  return false;
}
}  // namespace

// FDecided starts with one false flag per picture.
TOutputClaims::TOutputClaims(std::vector<std::string> Keys) : FKeys(std::move(Keys)), FDecided(FKeys.size(), false) {}

// Claim waits until every earlier picture with the same key has claimed or settled, so the
// earliest picture gets the name whatever the threads' timing. If pictures 0 and 3 share a key and
// 3 arrives first, it waits for 0.
std::size_t TOutputClaims::Claim(std::size_t Picture, const std::string& Name) {
  std::unique_lock Lock(FMutex);
  FChanged.wait(Lock, [&] {
    for (std::size_t J = 0; J < Picture; ++J)
      if (!FDecided[J] && FKeys[J] == FKeys[Picture]) return false;
    return true;
  });
  // Names are compared case-folded; a name already present returns its holder's index.
  const auto [It, Taken] = FHolders.emplace(FoldCase(Name), Picture);
  FDecided[Picture] = true;
  FChanged.notify_all();
  return Taken ? kNoHolder : It->second;
}

// Settle marks the picture decided without claiming a name, and wakes the waiting claims after the
// lock is released.
void TOutputClaims::Settle(std::size_t Picture) {
  {
    std::lock_guard Lock(FMutex);
    FDecided[Picture] = true;
  }
  FChanged.notify_all();
}

// MakeBatch makes the output folder first. If that fails, it prints one line with the system's
// error text and returns kExitEnvironment without starting any worker.
int MakeBatch(const TBatchOptions& Options) {
  if (!DirectoryExists(Options.OutDir) && !ForceDirectories(Options.OutDir)) {
    const int Err = GetLastOSError();
    WriteStd(TStdStream::Err,
             "u830pack: " + OneLine(OutputFolderText(Options.OutDir, SysErrorMessage(Err), Options.Language)) + "\n");
    return kExitEnvironment;
  }
  return TBatch(Options).Run();
}
