#ifndef TARNWICK_ORVANTH4BIP_PROGRAM_H
#define TARNWICK_ORVANTH4BIP_PROGRAM_H

#include <iosfwd>
#include <memory>
#include <string>

namespace tarnwick {
class ASTTranslationUnit;
class Scope;
} // namespace tarnwick

namespace vostrel {
class Options;
} // namespace vostrel

// Everything one run builds; quit_gracefully frees it in its fixed order.
struct MainComponents {
    MainComponents();
    ~MainComponents();

    std::unique_ptr<tarnwick::ASTTranslationUnit> translation_unit;
    std::unique_ptr<tarnwick::Scope> scope;
    std::string file_stem;
};

void init_options(vostrel::Options& options);

void print_version(std::ostream& out);

// The global scope of a well-typed model; null after the type errors have
// been reported on standard error.
std::unique_ptr<tarnwick::Scope> type_check(const tarnwick::ASTTranslationUnit& unit);

void quit_gracefully(MainComponents& components);

#endif
