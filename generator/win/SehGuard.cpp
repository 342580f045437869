// The frame of CallGuarded, written in assembly because it changes the stack pointer and the
// thread's exception-registration chain (fs:0) in ways that compiled code must not see.
//
// Registration record on the stack, at R:
//   R+0  previous record        R+4  handler (ZaltoSehHandler)
//   R+8  CallGuarded's ebp      R+12 the TSehCaught to fill
#include "generator/win/SehGuard.h"

#include <cstdio>

#include "generator/win/HostError.h"

extern "C" {
int ZaltoSehCall(void (*fn)(void*), void* arg, zalto::win::TSehCaught* caught);
[[noreturn]] void ZaltoSehUnwindAndResume(void* frame, EXCEPTION_RECORD* record);
EXCEPTION_DISPOSITION ZaltoSehHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                      void* dispatcher);
}

// ZaltoSehCall pushes the TSehCaught pointer, its own ebp, the handler and the old chain head, so
// the record lands at esp in the layout above and becomes the chain head; a normal return yields
// 0. The resume path calls RtlUnwind(frame, no target, record, 0), takes esp back from the chain
// head (the record), reloads ebp from R+8 and leaves through the same epilogue with 1, which
// restores the chain head from R+0 and pops the callee-saved registers pushed at entry.
asm(R"(
        .text
        .p2align 4
        .globl  _ZaltoSehCall
_ZaltoSehCall:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   16(%ebp)
        pushl   %ebp
        pushl   $_ZaltoSehHandler
        pushl   %fs:0
        movl    %esp, %fs:0
        pushl   12(%ebp)
        call    *8(%ebp)
        addl    $4, %esp
        xorl    %eax, %eax
.Lzalto_seh_leave:
        movl    (%esp), %ecx
        movl    %ecx, %fs:0
        addl    $16, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

        .p2align 4
        .globl  _ZaltoSehUnwindAndResume
_ZaltoSehUnwindAndResume:
        movl    4(%esp), %eax
        movl    8(%esp), %edx
        pushl   $0
        pushl   %edx
        pushl   $0
        pushl   %eax
        call    _RtlUnwind@16
        # The unwinding leaves our record at the head of the chain; it also is the stack
        # position to resume at. RtlUnwind need not keep the callee-saved registers.
        movl    %fs:0, %esp
        movl    8(%esp), %ebp
        movl    $1, %eax
        jmp     .Lzalto_seh_leave
)");

extern "C" EXCEPTION_DISPOSITION ZaltoSehHandler(EXCEPTION_RECORD* record, void* frame,
                                                 CONTEXT* /*context*/, void* /*dispatcher*/) {
  // During RtlUnwind the handler is called again with the unwinding flags; passing those on keeps
  // it from catching a second time.
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0)
    return ExceptionContinueSearch;
  // Frame is the record R, whose slot at R+12 holds the TSehCaught pointer.
  zalto::win::TSehCaught& caught = **reinterpret_cast<zalto::win::TSehCaught**>(
      static_cast<char*>(frame) + 12);
  caught.Code = record->ExceptionCode;
  caught.Flags = record->ExceptionFlags;
  caught.Address = record->ExceptionAddress;
  // Capped at the array size so the copy below stays inside Params.
  caught.ParamCount = record->NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS
                          ? record->NumberParameters
                          : EXCEPTION_MAXIMUM_PARAMETERS;
  for (DWORD i = 0; i < caught.ParamCount; ++i) caught.Params[i] = record->ExceptionInformation[i];
  // Never returns: any exception reaching this frame outside an unwinding pass is caught here.
  ZaltoSehUnwindAndResume(frame, record);
}

namespace zalto::win {

bool CallGuarded(void (*fn)(void*), void* arg, TSehCaught& caught) {
  return ZaltoSehCall(fn, arg, &caught) != 0;
}

TSehTexts DescribeStructuredException(const TSehCaught& caught, char* buffer,
                                      size_t size) noexcept {
  // The host error is recognized by code and exact parameter count; its texts are the raiser's
  // pointers, not copies.
  if (caught.Code == kHostErrorCode && caught.ParamCount == kHostErrorParamCount)
    return {reinterpret_cast<const char*>(caught.Params[kHostErrorClassName]),
            reinterpret_cast<const char*>(caught.Params[kHostErrorMessage])};
  if (caught.Code == EXCEPTION_ACCESS_VIOLATION && caught.ParamCount >= 2) {
    // The first parameter gives the access kind, 1 write, 8 execute, anything else read; the
    // second is the address touched.
    const char* access = caught.Params[0] == 1 ? "Write" : caught.Params[0] == 8 ? "Execute" : "Read";
    std::snprintf(buffer, size, "Access violation at address %08lX. %s of address %08lX",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(caught.Address)), access,
                  static_cast<unsigned long>(caught.Params[1]));
    return {"EAccessViolation", buffer};
  }
  std::snprintf(buffer, size, "External exception %08lX", static_cast<unsigned long>(caught.Code));
  return {"EExternalException", buffer};
}

void RethrowStructured(const TSehCaught& caught) {
  char buffer[128];
  const TSehTexts texts = DescribeStructuredException(caught, buffer, sizeof buffer);
  // The texts become strings before the exception leaves, since the message may point into this
  // local buffer.
  throw EStructuredException(texts.ClassName, texts.Message);
}

}  // namespace zalto::win
