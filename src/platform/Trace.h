#pragma once
// A run's steps as a benchmark sees them: the run names each step as it passes it, and a sink,
// when one is set, takes the name (and reads its own clock). Without a sink nothing happens.
using TTraceSink = void (*)(const char* Step);

// Sets the sink; nullptr stops tracing. Not for use while a run is under way.
void SetTraceSink(TTraceSink Sink);

// Hands Step to the sink, if any. Step is a literal: the sink may keep the pointer.
void TraceStep(const char* Step);
