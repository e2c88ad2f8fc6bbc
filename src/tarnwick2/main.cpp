#include "src/tarnwick2/program.h"

#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

#include <iostream>

using vostrel::Logger;

namespace {

// The transition methods that have a transition builder in this program.
bool has_transition_builder(int method) { return method == 0 || method == 1; }

const char* transition_method_name(int method) { return method == 3 ? "SSA" : "LocalSSA"; }

} // namespace

MainComponents::MainComponents() = default;
MainComponents::~MainComponents() = default;

void quit_gracefully(MainComponents& components) {
    components.front_end.clear();
    vostrel::Options::release_options();
}

int main(int argc, char** argv) {
    MainComponents components;
    vostrel::Options& options = vostrel::Options::get_instance();
    init_options(options);
    const int index = options.parse_options(argc, argv);

    if (options.get_bool_option("help")) {
        std::cout << options;
        return 0;
    }
    if (options.get_bool_option("version")) {
        print_version(std::cout);
        return 0;
    }
    if (index <= 0 || argc - index != 1) {
        print_usage(std::cerr, argv[0]);
        return -1;
    }
    const int transition_method = options.get_int_option("transition_method");
    if (!has_transition_builder(transition_method)) {
        std::cerr << argv[0] << ": transition method " << transition_method_name(transition_method)
                  << " is not supported; use Simple or Compact." << std::endl;
        return -1;
    }

    Logger::log.set_verbosity(
        static_cast<std::int32_t>(options.get_unsigned_option("verbosity_level")));
    Logger::log << "Main: SVN revision is 1:1" << Logger::end;
    Logger::log << "Main: Log time is " << vostrel::get_local_time() << Logger::end;

    const std::string path = argv[index];
    components.stem = file_stem_of(path);
    if (!build_front_end(path, components.stem, options.get_bool_option("dump_cfa"),
                         components.front_end)) {
        quit_gracefully(components);
        return -1;
    }

    quit_gracefully(components);
    return 0;
}
