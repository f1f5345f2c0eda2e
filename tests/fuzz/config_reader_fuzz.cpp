// The configuration reader over any file: it ends normally or with the overflow error, and what
// it fills keeps the shape the rest of the door relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_dir.h"
#include "records/door_config.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "session/config_reader.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzDir& dir = FuzzDir::get();
    dir.write("ZANDROFT.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
    DoorConfig config;
    StartupState startup;
    try {
        TextFile file(dir.path() + "/ZANDROFT.CFG");
        readConfiguration(file, config, startup);
    } catch (const DoorError& error) {
        if (error.code != errorCode::overflow) std::abort();
        return 0;
    }
    if (config.listCount < 0 || config.listCount > maxLists) std::abort();
    if (!config.listPath.empty() && config.listPath.back() != '\\') std::abort();
    if (config.flowControl < 0 || config.flowControl > 2) std::abort();
    if (config.useFossil && config.flowControl != 2) std::abort();
    for (int i = config.listCount + 1; i <= maxLists; ++i) {
        if (!config.lists[static_cast<std::size_t>(i)].listName.empty()) std::abort();  // never opened
    }
    return 0;
}
