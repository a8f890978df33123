// The C++ library's own failure helpers, as this program has them. The library raises its errors
// (an allocation that failed, an index out of range) through these; its versions build an
// exception and with it pull the library's locale and formatting machinery into a static
// executable, some 0.8 MB the program never uses otherwise. The program is built without
// exceptions and every fault ends the process, so here each one is reported as a fault instead:
// the same end that an uncaught exception would reach, with the library's words in the report.
#include <bits/functexcept.h>

#include <exception>
#include <string>

#include "platform/fault.hpp"

namespace {

[[noreturn]] void libraryFault(const char* what, const char* detail = nullptr) {
  std::string message = std::string("the C++ library gave up: ") + what;
  if (detail && *detail) message += std::string(" (") + detail + ")";
  mirzu::platform::reportFault(message);
}

}  // namespace

namespace std {

void __throw_bad_exception() {
  libraryFault("bad exception");
}
void __throw_bad_alloc() {
  libraryFault("out of memory");
}
void __throw_bad_array_new_length() {
  libraryFault("bad array length");
}
void __throw_bad_cast() {
  libraryFault("bad cast");
}
void __throw_bad_typeid() {
  libraryFault("bad typeid");
}
void __throw_logic_error(const char* detail) {
  libraryFault("logic error", detail);
}
void __throw_domain_error(const char* detail) {
  libraryFault("domain error", detail);
}
void __throw_invalid_argument(const char* detail) {
  libraryFault("invalid argument", detail);
}
void __throw_length_error(const char* detail) {
  libraryFault("length error", detail);
}
void __throw_out_of_range(const char* detail) {
  libraryFault("out of range", detail);
}
// The format's arguments are left out: formatting them is what pulls the machinery in.
void __throw_out_of_range_fmt(const char* format, ...) {
  libraryFault("out of range", format);
}
void __throw_runtime_error(const char* detail) {
  libraryFault("runtime error", detail);
}
void __throw_range_error(const char* detail) {
  libraryFault("range error", detail);
}
void __throw_overflow_error(const char* detail) {
  libraryFault("overflow error", detail);
}
void __throw_underflow_error(const char* detail) {
  libraryFault("underflow error", detail);
}

}  // namespace std

namespace __gnu_cxx {

// The library's default end for an uncaught exception or std::terminate: it would name the
// exception's type, and for that carries a whole demangler. run() sets its own handler as the
// first thing it does; this one covers what comes before.
void __verbose_terminate_handler() {
  libraryFault("terminate was called");
}

}  // namespace __gnu_cxx
