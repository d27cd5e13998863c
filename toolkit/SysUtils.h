// Exceptions and the small run-time helpers the program uses: decimal text, Format.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

class EConvertError : public Exception {
  using Exception::Exception;
};

class ERegistryException : public Exception {
  using Exception::Exception;
};

// The system refused a resource, such as a timer.
class EOutOfResources : public Exception {
  using Exception::Exception;
};

std::string IntToStr(int64_t value);

// To the nearest whole number, a half to the even one: what the processor's default rounding
// gives, and the same in every precision the processor may be set to. Written here, as the
// maths library would otherwise be loaded into every run of the gauge for this alone.
long double RoundHalfEven(long double value);

// One Format argument: an integer or a text.
struct TFormatArg {
  TFormatArg(int64_t v) : IsText(false), Int(v) {}
  TFormatArg(int v) : IsText(false), Int(v) {}
  TFormatArg(unsigned v) : IsText(false), Int(v) {}
  TFormatArg(std::string_view s) : IsText(true), Text(s) {}
  TFormatArg(const char* s) : IsText(true), Text(s) {}
  TFormatArg(const std::string& s) : IsText(true), Text(s) {}
  bool IsText;
  int64_t Int = 0;
  std::string Text;
};

// printf-like: %d, %s, %%, with an optional width and, for %d, a precision giving the
// minimum number of digits ("%2d", "%3.3d"). Throws EConvertError on a mismatch.
std::string Format(std::string_view format, const std::vector<TFormatArg>& args);

// The last character of a UTF-8 text as a code point, 0 for an empty text.
uint32_t LastCodePoint(std::string_view text);

}  // namespace toolkit
