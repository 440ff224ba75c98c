#pragma once
// The gzip step: the raw frame compressed by the gzip program into the compressed frame beside
// it (raw frame path + ".gz", gzip's own naming).
#include "Classes.h"
#include "Process.h"

#include <chrono>
#include <memory>
#include <string>

// The compressed frame's path for a raw frame.
std::string CompressedFramePath(const std::string& RawFramePath);

// What zlib's message for a gzip member that does not inflate means, in the program's words
// (a CRC-32 or length that does not match, not gzip at all, damaged data).
std::string GzipDataErrorText(const char* ZlibMessage);

// Deletes a compressed frame left by an earlier run (EOSError when one stays), runs gzip with
// "-fkq9" and the raw frame's path as separate arguments and waits for it (EProgramError when
// it cannot start, fails or overruns Timeout), then opens the compressed frame read-only for
// exclusive use (EFOpenError when gzip left none) and checks it: exactly one gzip member that
// inflates to the raw frame byte for byte, with its CRC-32 and length fields right and nothing
// after it (EProgramError naming gzip and the fault otherwise). The stream comes back at its
// start; the caller holds it through the capacity choice and the logo image.
std::unique_ptr<TFileStream> CompressFrame(const std::string& GzipProgram, const std::string& RawFramePath,
                                           std::chrono::milliseconds Timeout = std::chrono::seconds(60));

// CompressFrame in parts, for a caller that works while gzip runs and checks later: StartGzip
// deletes the earlier compressed frame and starts gzip; FinishGzip waits for it and opens what
// it left, exclusively; CheckCompressedFrame checks a compressed frame, read from Compressed's
// start (the opened file or its bytes), against the raw frame's file and leaves Compressed at
// its start. Each with CompressFrame's errors.
std::unique_ptr<TStartedProgram> StartGzip(const std::string& GzipProgram, const std::string& RawFramePath,
                                           std::chrono::milliseconds Timeout = std::chrono::seconds(60));
std::unique_ptr<TFileStream> FinishGzip(TStartedProgram& Gzip, const std::string& RawFramePath);
void CheckCompressedFrame(TStream& Compressed, const std::string& CompressedPath, const std::string& RawFramePath);
