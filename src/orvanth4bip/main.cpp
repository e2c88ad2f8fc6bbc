#include "src/orvanth4bip/program.h"

#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/type_checker.h"
#include "src/frontend/ast_translation_unit.h"
#include "src/frontend/parse_driver.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

#include <fstream>
#include <iostream>
#include <sys/stat.h>

using vostrel::Logger;

namespace {

void print_usage(const char* program) {
    std::cerr << "Usage: " << program << " [options] <input file>\n"
              << "Option --help for help\n";
}

// The output files are named after the model path's last component.
std::string file_stem_of(const std::string& path) {
    const std::string::size_type separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool is_directory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

MainComponents::MainComponents() = default;
MainComponents::~MainComponents() = default;

std::unique_ptr<tarnwick::Scope> type_check(const tarnwick::ASTTranslationUnit& unit) {
    tarnwick::TypeChecker checker;
    unit.accept(checker);
    std::unique_ptr<tarnwick::Scope> scope = checker.take_scope();
    if (checker.error_count() != 0) {
        return nullptr;
    }
    return scope;
}

void quit_gracefully(MainComponents& components) {
    components.scope.reset();
    components.translation_unit.reset();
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
        print_usage(argv[0]);
        return -1;
    }

    Logger::log.set_verbosity(
        static_cast<std::int32_t>(options.get_unsigned_option("verbosity_level")));
    Logger::log << "Main: SVN revision is 1:1" << Logger::end;
    Logger::log << "Main: Log time is " << vostrel::get_local_time() << Logger::end;

    const std::string path = argv[index];
    components.file_stem = file_stem_of(path);

    // A directory opens as a stream on this platform but cannot be read.
    if (is_directory(path)) {
        Logger::log << "Main: File " << path << " could not be opened: it is a directory."
                    << Logger::end;
        return -1;
    }
    std::ifstream stream(path);
    if (!stream.good()) {
        Logger::log << "Main: File " << path << " could not be opened." << Logger::end;
        return -1;
    }

    tarnwick::ParseContext context;
    tarnwick::Driver driver(context);
    Logger::log << "Main: Parse input file " << path << "." << Logger::end;
    if (!driver.parse_stream(stream, path)) {
        Logger::log << "Main: Parse error. " << Logger::end;
        return -1;
    }

    components.translation_unit = std::move(context.unit);
    Logger::log << "Main: Type check AST." << Logger::end;
    components.scope = type_check(*components.translation_unit);
    if (!components.scope) {
        Logger::log << "Main: Type errors." << Logger::end;
        quit_gracefully(components);
        return -1;
    }

    // The program model and the analysis come next; until they exist a
    // well-typed model ends here.
    quit_gracefully(components);
    return 0;
}
