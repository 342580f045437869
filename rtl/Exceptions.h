// Exception classes of the run-time library. Messages are ANSI byte strings.
#pragma once

#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }
  // The class name as the host sees it in a raised error.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string FMessage;
};

#define ZALTO_EXCEPTION_CLASS(Name)                                              \
  class Name : public Exception {                                                \
  public:                                                                        \
    using Exception::Exception;                                                  \
    const char* ClassName() const noexcept override { return #Name; }            \
  };

ZALTO_EXCEPTION_CLASS(EConvertError)
ZALTO_EXCEPTION_CLASS(EListError)
ZALTO_EXCEPTION_CLASS(EInvalidOp)
ZALTO_EXCEPTION_CLASS(EZeroDivide)
ZALTO_EXCEPTION_CLASS(EOverflow)
ZALTO_EXCEPTION_CLASS(EOleError)

#undef ZALTO_EXCEPTION_CLASS

inline constexpr const char* kInvalidOpMessage = "Invalid floating point operation";
inline constexpr const char* kZeroDivideMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";

[[noreturn]] inline void RaiseInvalidOp() { throw EInvalidOp(kInvalidOpMessage); }
[[noreturn]] inline void RaiseZeroDivide() { throw EZeroDivide(kZeroDivideMessage); }
[[noreturn]] inline void RaiseOverflow() { throw EOverflow(kOverflowMessage); }

// "'%s' is not a valid integer value" / "'%s' is not a valid floating point value".
[[noreturn]] inline void RaiseInvalidInteger(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}
[[noreturn]] inline void RaiseInvalidFloat(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

}  // namespace rtl
