// Run-time defaults of every executable of the sanitizer build (make asan-test).
//
// intercept_tls_get_addr=0: the leak checker of gcc 12's runtime follows the thread-local
// blocks of libraries loaded with dlopen (Mesa's driver and the LLVM it brings) by guessing
// a block's size from a header it expects in front of the block, a layout glibc 2.36 no
// longer has. When a block happens to sit where that header would be (one address in 256),
// it reads a size of many gigabytes and the leak check dies at exit with "Tracer caught
// signal 11", failing a run that leaked nothing. Without the interception those blocks are
// plain heap memory to it; the game's own thread-locals are in the executable's static TLS,
// which it still scans.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
