// The headless host's script language, and the node paths in it.
#include "host/node_path.h"
#include "host/script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::parseScript(fuzz::text(data, size), "fuzz.script");
    return 0;
}
