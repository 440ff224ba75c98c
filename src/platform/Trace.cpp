#include "Trace.h"

#include <atomic>

namespace {
// Steps may be passed from a helper thread of the run.
std::atomic<TTraceSink> GSink{nullptr};
}  // namespace

void SetTraceSink(TTraceSink Sink) { GSink.store(Sink); }

void TraceStep(const char* Step) {
  if (const TTraceSink Sink = GSink.load(std::memory_order_relaxed)) Sink(Step);
}
