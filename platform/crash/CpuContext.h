// A thread's registers in the minidump's context layout for this architecture, taken from a
// signal's context or from the registers a tracer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ucontext.h>

namespace crash {

// Room for the largest context record we write (AMD64's 1232 bytes).
constexpr size_t CONTEXT_CAPACITY = 1232;

// The record's size for this architecture.
uint32_t contextSize();

// The signal's context of a crashing (or waiting) thread.
void contextFromSignal(const ucontext_t* uc, uint8_t* out);

// The registers of a thread stopped by the dump helper: the kernel's general-purpose register
// set (NT_PRSTATUS) and floating-point set (NT_PRFPREG, may be null), as PTRACE_GETREGSET gives
// them.
void contextFromTracee(const void* generalRegs, size_t generalSize, const void* fpRegs, size_t fpSize,
                       uint8_t* out);

// The sizes PTRACE_GETREGSET fills for this architecture.
size_t traceeGeneralSize();
size_t traceeFpSize();

uint64_t contextStackPointer(const uint8_t* context);
uint64_t contextInstructionPointer(const uint8_t* context);

} // namespace crash
