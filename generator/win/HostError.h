// The one structured exception through which Zalto.dll reports every error to its host.
//
//   ExceptionCode            kHostErrorCode (0xE05A4C54)
//   ExceptionFlags           EXCEPTION_NONCONTINUABLE
//   NumberParameters         2
//   ExceptionInformation[0]  the error's class name, e.g. "EConvertError"
//   ExceptionInformation[1]  the error's message, e.g. "'x' is not a valid integer value"
//
// Both texts are NUL-terminated ANSI strings owned by the library; they stay valid until the
// next call into the library on the same thread. The caller's floating-point mode is already
// restored when the exception is raised.
#pragma once

namespace zalto::win {

inline constexpr unsigned long kHostErrorCode = 0xE05A4C54;  // "ZLT" with the customer bit
inline constexpr unsigned long kHostErrorParamCount = 2;
inline constexpr unsigned kHostErrorClassName = 0;
inline constexpr unsigned kHostErrorMessage = 1;

}  // namespace zalto::win
