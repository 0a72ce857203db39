// SPDX-License-Identifier: MIT
// The image's load-configuration directory, which the linker points the
// data directory at (_load_config_used), laid out as the PE format defines
// IMAGE_LOAD_CONFIG_DIRECTORY64 and 32 (mingw-w64 10 has neither the
// directory nor the whole structure): the stack protector's guard as the
// security cookie (the loader gives it a random value before any code of
// the image runs), Control Flow Guard's check and dispatch pointers and its
// tables and flags, which lld fills in through its __guard_* symbols, and on
// x86 the safe exception handler table (empty: the images set NO_SEH).
// Written in assembly because GuardFlags is the value of the linker's
// absolute symbol __guard_flags, which C cannot write as a constant.
//
// The guard pointers start at functions that do nothing but the call:
// Windows replaces them with its checks when it enforces Control Flow
// Guard for the process, and leaves them where it does not.

#if defined(__x86_64__)
#define POINTER .quad
#define ALIGNMENT 3
#define C(name) name // C names as the linker sees them
#elif defined(__i386__)
#define POINTER .long
#define ALIGNMENT 2
#define C(name) _##name
#else
#error "no load-configuration directory for this machine"
#endif

        .section .rdata,"dr"
        .p2align ALIGNMENT
        .globl  C(_load_config_used)
C(_load_config_used):
        .long   loadConfigEnd - C(_load_config_used) // Size
        .long   0                       // TimeDateStamp
        .short  0, 0                    // MajorVersion, MinorVersion
        .long   0, 0                    // GlobalFlagsClear, GlobalFlagsSet
        .long   0                       // CriticalSectionDefaultTimeout
        POINTER 0, 0                    // DeCommitFreeBlockThreshold, DeCommitTotalFreeThreshold
        POINTER 0                       // LockPrefixTable
        POINTER 0, 0                    // MaximumAllocationSize, VirtualMemoryThreshold
#if defined(__x86_64__)
        .quad   0                       // ProcessAffinityMask
        .long   0                       // ProcessHeapFlags
#else
        .long   0                       // ProcessHeapFlags
        .long   0                       // ProcessAffinityMask
#endif
        .short  0, 0                    // CSDVersion, DependentLoadFlags
        POINTER 0                       // EditList
        POINTER C(__stack_chk_guard)    // SecurityCookie
#if defined(__x86_64__)
        .quad   0, 0                    // SEHandlerTable, SEHandlerCount (x86 only)
#else
        .long   ___safe_se_handler_table // SEHandlerTable
        .long   ___safe_se_handler_count // SEHandlerCount
#endif
        POINTER C(__guard_check_icall_fptr) // GuardCFCheckFunctionPointer
#if defined(__x86_64__)
        .quad   __guard_dispatch_icall_fptr // GuardCFDispatchFunctionPointer
#else
        .long   0                       // GuardCFDispatchFunctionPointer (x64 only)
#endif
        POINTER C(__guard_fids_table)   // GuardCFFunctionTable
        POINTER C(__guard_fids_count)   // GuardCFFunctionCount
        .long   C(__guard_flags)        // GuardFlags
        .short  0, 0                    // CodeIntegrity: Flags, Catalog
        .long   0, 0                    //   CatalogOffset, Reserved
        POINTER C(__guard_iat_table)    // GuardAddressTakenIatEntryTable
        POINTER C(__guard_iat_count)    // GuardAddressTakenIatEntryCount
        POINTER C(__guard_longjmp_table) // GuardLongJumpTargetTable
        POINTER C(__guard_longjmp_count) // GuardLongJumpTargetCount
        POINTER 0                       // DynamicValueRelocTable
        POINTER 0                       // CHPEMetadataPointer
        POINTER 0, 0                    // GuardRFFailureRoutine, its FunctionPointer
        .long   0                       // DynamicValueRelocTableOffset
        .short  0, 0                    // DynamicValueRelocTableSection, Reserved2
        POINTER 0                       // GuardRFVerifyStackPointerFunctionPointer
        .long   0, 0                    // HotPatchTableOffset, Reserved3
        POINTER 0                       // EnclaveConfigurationPointer
        POINTER 0                       // VolatileMetadataPointer
        POINTER C(__guard_eh_cont_table) // GuardEHContinuationTable
        POINTER C(__guard_eh_cont_count) // GuardEHContinuationCount
        POINTER 0, 0, 0                 // GuardXFGCheck, Dispatch, TableDispatch FunctionPointer
        POINTER 0                       // CastGuardOsDeterminedFailureMode
        POINTER 0                       // GuardMemcpyFunctionPointer
loadConfigEnd:

        .globl  C(__guard_check_icall_fptr)
C(__guard_check_icall_fptr):
        POINTER guardCheckNothing
#if defined(__x86_64__)
        .globl  __guard_dispatch_icall_fptr
__guard_dispatch_icall_fptr:
        .quad   guardDispatchUnchecked
#endif

        .text
        .p2align 4
// Check mode: the target in rcx (x64) or ecx (x86, __fastcall), nothing to
// check.
guardCheckNothing:
        ret
#if defined(__x86_64__)
// Dispatch mode (x64): the compiler calls through here with the target in
// rax.
guardDispatchUnchecked:
        jmp     *%rax
#endif
