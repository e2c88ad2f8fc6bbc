#ifndef TARNWICK_ORVANTH4BIP_PROGRAM_H
#define TARNWICK_ORVANTH4BIP_PROGRAM_H

#include <string>

#include "src/driver/driver.h"

namespace vostrel {
class Options;
} // namespace vostrel

// Everything one run builds; quit_gracefully frees it in its fixed order.
struct MainComponents {
    MainComponents();
    ~MainComponents();

    FrontEnd front_end;
    bool manager_initialized = false;
    // The library's expression environment; the library owns it.
    brannoc::Environment* environment = nullptr;
    std::string file_stem;
};

void init_options(vostrel::Options& options);

void quit_gracefully(MainComponents& components);

#endif
