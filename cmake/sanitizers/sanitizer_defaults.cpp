// Default options of the sanitizer runtimes, linked into every program of the
// sanitized tree. ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS given in the
// environment still come after these and win.
extern "C" {

const char* __asan_default_options() {
  // A report is a failure: stop at the first one, with an exit code a test sees.
  return "halt_on_error=1:detect_leaks=1:exitcode=23:"
         "check_initialization_order=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

const char* __lsan_default_options() { return "suppressions=" QUORVEL_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

}  // extern "C"
