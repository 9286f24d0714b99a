// glimmerbrook: the game in a window, or headless driven by a script.
#include <cstdio>

#include "host/contact_sheet.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/window.h"

int main(int argc, char** argv) {
    host::ParsedOptions parsed = host::parseOptions(argc, argv);
    // A bad command line is reported before help or version is looked at and ends with 2; a
    // contact sheet that can't be written ends with 1.
    if (!parsed.ok()) {
        std::fprintf(stderr, "glimmerbrook: %s\n", parsed.error.c_str());
        return 2;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(host::versionText());
        return 0;
    }
    // Tested before the contact sheet, so options with both go to runHeadless as a whole and the
    // branch below is not taken.
    if (options.headless) return host::runHeadless(options);
    if (!options.contactSheet.empty()) {
        std::string error;
        if (!host::writeContactSheet(options.shots, options.contactSheet, error)) {
            std::fprintf(stderr, "glimmerbrook: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return host::runWindow(options);
}
