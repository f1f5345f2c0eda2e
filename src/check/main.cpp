// zandroft-check [NODEDIR]: reads a node directory as the door will and reports what it finds.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "check/node_check.h"
#include "check/report.h"
#include "check/shown_text.h"
#include "host/absolute_path.h"
#include "host/system_environment.h"
#include "records/environment.h"
#include "records/program_constants.h"

namespace {

// Kept apart from the 1 that checkNode returns for a problem, so a script can tell a bad call from
// a bad node.
constexpr int usageError = 2;

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: zandroft-check [NODEDIR]\n"
                 "Reads the node directory NODEDIR (default: the current directory) as the door\n"
                 "will, with the environment it would have, and reports what it finds. It only\n"
                 "reads: no file is written and no serial device is opened.\n"
                 "\n"
                 "  -h, --help  show this text\n"
                 "  --version   show the version\n"
                 "\n"
                 "Exit status: 0 no problem (notes allowed), 1 at least one problem, 2 usage error.\n");
}

// Colour on a terminal whose type can show it, unless NO_COLOR says otherwise (only a value
// counts: an empty NO_COLOR= leaves colour on).
bool colourWanted(const Environment& env) {
    if (::isatty(STDOUT_FILENO) != 1) return false;
    const std::string term = env.text("TERM");
    if (term.empty() || term == "dumb") return false;
    return env.text("NO_COLOR").empty();
}

// Writes to stderr, which keeps stdout for the report, and hands back the status so that main can
// return it directly.
int usageFailure(const std::string& message) {
    std::fprintf(stderr, "zandroft-check: %s\n", message.c_str());
    printUsage(stderr);
    return usageError;
}

}  // namespace

int main(int argc, char** argv) {
    std::string nodeDir;
    bool operandsOnly = false;
    // Arguments act in the order they stand: an unknown option before --help ends the program with
    // a usage error.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!operandsOnly && (arg == "--help" || arg == "-h")) {
            printUsage(stdout);
            return 0;
        }
        if (!operandsOnly && arg == "--version") {
            std::printf("zandroft-check %s\n", std::string(productVersion).c_str());
            return 0;
        }
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
            continue;
        }
        // A lone "-" is taken as a folder name. After "--", so is a name such as "-node".
        if (!operandsOnly && arg.size() > 1 && arg[0] == '-') return usageFailure("unknown option " + std::string(arg));
        // A non-empty nodeDir doubles as the sign that an operand was seen, which holds because
        // the next line refuses empty ones.
        if (!nodeDir.empty()) return usageFailure("one node directory at most");
        if (arg.empty()) return usageFailure("an empty node directory name");
        nodeDir = arg;
    }
    // Done before anything is read, because checkNode works on the current directory; without an
    // operand that stays as it was.
    if (!nodeDir.empty() && ::chdir(nodeDir.c_str()) != 0)
        return usageFailure("cannot enter " + nodeDir + ": " + std::strerror(errno));

    // A program starts in the "C" locale, so the user's character set is known to nl_langinfo only
    // after this call. The choice of ASCII has to be made before the first text is shown.
    std::setlocale(LC_CTYPE, "");
    useAsciiOnly(std::string_view(::nl_langinfo(CODESET)) != "UTF-8");
    Report report(stdout, colourWanted(systemEnvironment()));
    std::printf("zandroft-check %s: the node as the door will read it\n", std::string(productVersion).c_str());
    report.field("node", currentDirectory());
    const int status = checkNode(report);
    std::fflush(stdout);
    return status;
}
