#pragma once
// The crash report: "crash.txt" in the user folder, written from data prepared
// beforehand when the process dies of a fatal signal.
#include <cstddef>
#include <cstdint>

#include "engine/app/run_options.h"

namespace vesk::app {

// Prepares the report's path and the program's code range and installs the handlers.
void InstallCrashReport();

// What a report says, gathered by the signal handler.
struct CrashFacts {
    int signal = 0;
    int code = 0;                   // the signal's si_code: above 0 when the kernel raised it for a fault
    int sender = 0;                 // si_pid: the process that sent a signal whose code is 0 or below
    int self = 0;                   // this process's pid: a sender that is itself raised the signal
    uintptr_t faultAddress = 0;     // si_addr
    uintptr_t instruction = 0;      // where it happened; 0 unknown
    bool accessKnown = false;       // whether a memory access kind is known
    int access = 0;                 // 1 write, 8 execute, otherwise read
    const uintptr_t* stack = nullptr;  // the stack from the faulting stack pointer
    size_t stackWords = 0;             // readable words from there
};

// Writes the report for these facts; allocates nothing. Returns false when the file
// couldn't be made.
bool WriteCrashReport(const CrashFacts& facts);

}  // namespace vesk::app
