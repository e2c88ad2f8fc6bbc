#include "src/orvanth4bip/program.h"

#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

#include <iostream>

using vostrel::Logger;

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

    Logger::log.set_verbosity(
        static_cast<std::int32_t>(options.get_unsigned_option("verbosity_level")));
    Logger::log << "Main: SVN revision is 1:1" << Logger::end;
    Logger::log << "Main: Log time is " << vostrel::get_local_time() << Logger::end;

    const std::string path = argv[index];
    components.file_stem = file_stem_of(path);
    if (!build_front_end(path, components.file_stem, options.get_bool_option("dump_cfa"),
                         components.front_end)) {
        quit_gracefully(components);
        return -1;
    }

    quit_gracefully(components);
    return 0;
}
