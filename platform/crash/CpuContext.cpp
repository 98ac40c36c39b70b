/*
 * Builds a thread's register record as raw bytes at fixed offsets, with the architecture picked at
 * compile time. One path starts from a signal's ucontext_t, the other from the register sets a
 * tracer has read; both zero the buffer first, so whatever a source lacks reads as 0. The two
 * readers at the end take the stack and instruction pointers back out of a finished record, so
 * they must run after one of the fillers. Nothing here allocates, locks or keeps state, which lets
 * the signal handler and the dump helper both use it.
 */
#include "CpuContext.h"

#include "MinidumpFormat.h"

#include <cstring>
#include <sys/user.h>

namespace crash {
namespace {

// The width written is that of T, so callers name it: a uint16_t at SEG_CS fills 0x38 and 0x39,
// while a wider type would run into SEG_DS at 0x3a. memcpy keeps this valid for a byte buffer of
// any alignment. The offset is not checked against the buffer.
template <typename T> void putAt(uint8_t* out, size_t offset, T value) {
    std::memcpy(out + offset, &value, sizeof(value));
}

template <typename T> T getAt(const uint8_t* in, size_t offset) {
    T value;
    std::memcpy(&value, in + offset, sizeof(value));
    return value;
}

#if defined(__x86_64__)
// Offsets in the AMD64 context record.
constexpr size_t FLAGS = 0x30, MXCSR = 0x34, SEG_CS = 0x38, SEG_DS = 0x3a, SEG_ES = 0x3c, SEG_FS = 0x3e,
                 SEG_GS = 0x40, SEG_SS = 0x42, EFLAGS = 0x44, RAX = 0x78, RSP = 0x98, RIP = 0xf8,
                 FXSAVE = 0x100;

// General registers in the record's order, from rax to r15.
struct General {
    // Copied as one block, so the order is the layout: rsp is the fifth field, 0x78 + 4 * 8 =
    // 0x98, which is RSP. Reordering fields would silently mislabel registers.
    uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15;
};

// The sixteen registers take 128 bytes from 0x78 and end at 0xf8, exactly where RIP begins.
void putGeneral(uint8_t* out, const General& g, uint64_t rip) {
    std::memcpy(out + RAX, &g, sizeof(g));
    putAt(out, RIP, rip);
}
#elif defined(__aarch64__)
// Each offset follows from the one before: SP is 256, PC 264, FPSIMD 272, FPCR 784 and FPSR 788.
constexpr size_t FLAGS = 0, CPSR = 4, X0 = 8, SP = 8 + 31 * 8, PC = SP + 8, FPSIMD = PC + 8,
                 FPCR = FPSIMD + 32 * 16, FPSR = FPCR + 4;
#endif

} // namespace

uint32_t contextSize() {
#if defined(__aarch64__)
    return minidump::ARM64_CONTEXT_SIZE;
#else
    return minidump::AMD64_CONTEXT_SIZE;
#endif
}

// `out` must hold CONTEXT_CAPACITY bytes, whatever contextSize() says, since all of them are
// cleared. On x86-64 `fpregs` is followed as a pointer, so a context copied from another process
// needs it redirected to local memory or set to null first, as the dump helper does.
void contextFromSignal(const ucontext_t* uc, uint8_t* out) {
    std::memset(out, 0, CONTEXT_CAPACITY);
#if defined(__x86_64__)
    const auto& g = uc->uc_mcontext.gregs;
    putAt<uint32_t>(out, FLAGS, minidump::AMD64_CONTEXT_FULL);
    putAt<uint32_t>(out, MXCSR, uc->uc_mcontext.fpregs ? uc->uc_mcontext.fpregs->mxcsr : 0);
    // One 64-bit slot packs the selectors, 16 bits each, lowest first: cs, gs, fs. A value of 0x33
    // gives cs 0x33 and zero for the other two.
    const auto csgsfs = static_cast<uint64_t>(g[REG_CSGSFS]);
    putAt<uint16_t>(out, SEG_CS, static_cast<uint16_t>(csgsfs & 0xffff));
    putAt<uint16_t>(out, SEG_GS, static_cast<uint16_t>((csgsfs >> 16) & 0xffff));
    putAt<uint16_t>(out, SEG_FS, static_cast<uint16_t>((csgsfs >> 32) & 0xffff));
    putAt<uint32_t>(out, EFLAGS, static_cast<uint32_t>(g[REG_EFL]));
    auto r = [&](int reg) { return static_cast<uint64_t>(g[reg]); };
    const General general{r(REG_RAX), r(REG_RCX), r(REG_RDX), r(REG_RBX), r(REG_RSP), r(REG_RBP),
                          r(REG_RSI), r(REG_RDI), r(REG_R8),  r(REG_R9),  r(REG_R10), r(REG_R11),
                          r(REG_R12), r(REG_R13), r(REG_R14), r(REG_R15)};
    putGeneral(out, general, r(REG_RIP));
    if (uc->uc_mcontext.fpregs) std::memcpy(out + FXSAVE, uc->uc_mcontext.fpregs, 512);
#elif defined(__aarch64__)
    putAt<uint32_t>(out, FLAGS, minidump::ARM64_CONTEXT_FULL);
    putAt<uint32_t>(out, CPSR, static_cast<uint32_t>(uc->uc_mcontext.pstate));
    std::memcpy(out + X0, uc->uc_mcontext.regs, 31 * 8);
    putAt<uint64_t>(out, SP, uc->uc_mcontext.sp);
    putAt<uint64_t>(out, PC, uc->uc_mcontext.pc);
#else
    (void)uc;
#endif
}

// The helper passes this as the length of its register buffer, so it must not exceed that buffer's
// 1024 bytes.
size_t traceeGeneralSize() {
#if defined(__x86_64__)
    return sizeof(user_regs_struct);
#elif defined(__aarch64__)
    return sizeof(user_regs_struct);
#else
    return 0;
#endif
}

size_t traceeFpSize() {
#if defined(__x86_64__)
    return sizeof(user_fpregs_struct);
#elif defined(__aarch64__)
    return sizeof(user_fpsimd_struct);
#else
    return 0;
#endif
}

void contextFromTracee(const void* generalRegs, size_t generalSize, const void* fpRegs, size_t fpSize,
                       uint8_t* out) {
    std::memset(out, 0, CONTEXT_CAPACITY);
#if defined(__x86_64__)
    // A short set leaves the whole record zero, flags included, and contextStackPointer then gives
    // 0.
    if (generalSize < sizeof(user_regs_struct)) return;
    user_regs_struct regs;
    std::memcpy(&regs, generalRegs, sizeof(regs));
    putAt<uint32_t>(out, FLAGS, minidump::AMD64_CONTEXT_FULL);
    putAt<uint16_t>(out, SEG_CS, static_cast<uint16_t>(regs.cs));
    putAt<uint16_t>(out, SEG_DS, static_cast<uint16_t>(regs.ds));
    putAt<uint16_t>(out, SEG_ES, static_cast<uint16_t>(regs.es));
    putAt<uint16_t>(out, SEG_FS, static_cast<uint16_t>(regs.fs));
    putAt<uint16_t>(out, SEG_GS, static_cast<uint16_t>(regs.gs));
    putAt<uint16_t>(out, SEG_SS, static_cast<uint16_t>(regs.ss));
    putAt<uint32_t>(out, EFLAGS, static_cast<uint32_t>(regs.eflags));
    const General general{regs.rax, regs.rcx, regs.rdx, regs.rbx, regs.rsp, regs.rbp, regs.rsi, regs.rdi,
                          regs.r8,  regs.r9,  regs.r10, regs.r11, regs.r12, regs.r13, regs.r14, regs.r15};
    putGeneral(out, general, regs.rip);
    // Missing or short floating-point state costs only that part; the general registers already
    // written stay.
    if (fpRegs && fpSize >= sizeof(user_fpregs_struct)) {
        user_fpregs_struct fp;
        std::memcpy(&fp, fpRegs, sizeof(fp));
        putAt<uint32_t>(out, MXCSR, fp.mxcsr);
        std::memcpy(out + FXSAVE, &fp, 512);
    }
#elif defined(__aarch64__)
    if (generalSize < sizeof(user_regs_struct)) return;
    user_regs_struct regs;
    std::memcpy(&regs, generalRegs, sizeof(regs));
    putAt<uint32_t>(out, FLAGS, minidump::ARM64_CONTEXT_FULL);
    putAt<uint32_t>(out, CPSR, static_cast<uint32_t>(regs.pstate));
    std::memcpy(out + X0, regs.regs, 31 * 8);
    putAt<uint64_t>(out, SP, regs.sp);
    putAt<uint64_t>(out, PC, regs.pc);
    if (fpRegs && fpSize >= sizeof(user_fpsimd_struct)) {
        user_fpsimd_struct fp;
        std::memcpy(&fp, fpRegs, sizeof(fp));
        std::memcpy(out + FPSIMD, fp.vregs, 32 * 16);
        putAt<uint32_t>(out, FPCR, fp.fpcr);
        putAt<uint32_t>(out, FPSR, fp.fpsr);
    }
#else
    (void)generalRegs;
    (void)generalSize;
    (void)fpRegs;
    (void)fpSize;
#endif
}

// Picks the stack range saved for the thread.
uint64_t contextStackPointer(const uint8_t* context) {
#if defined(__x86_64__)
    return getAt<uint64_t>(context, RSP);
#elif defined(__aarch64__)
    return getAt<uint64_t>(context, SP);
#else
    (void)context;
    return 0;
#endif
}

// Also serves as the crash address when the signal brings none.
uint64_t contextInstructionPointer(const uint8_t* context) {
#if defined(__x86_64__)
    return getAt<uint64_t>(context, RIP);
#elif defined(__aarch64__)
    return getAt<uint64_t>(context, PC);
#else
    (void)context;
    return 0;
#endif
}

} // namespace crash
