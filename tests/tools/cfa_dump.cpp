// Writes the CFA drawing of a BIP model to standard output, as `--dump_cfa` writes it: the
// interaction automata in model order, then the component automata in building order. With
// --wait, the component automata follow once more after the wait-location transformation.
// Run in a fresh process, so that node and edge ids start at 0.
//
//   cfa_dump [--wait] model.bip
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "src/bip_type_system/type_checker.h"
#include "src/cfa/cfa_transformer.h"
#include "src/cfa/program_model.h"
#include "src/frontend/parse_driver.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "cfa_dump: " << message << std::endl;
    return 255;
}

} // namespace

int main(int argc, char** argv) {
    bool wait = false;
    int index = 1;
    if (index < argc && std::strcmp(argv[index], "--wait") == 0) {
        wait = true;
        ++index;
    }
    if (argc - index != 1) {
        return fail("usage: cfa_dump [--wait] model.bip");
    }

    tarnwick::ParseContext context;
    tarnwick::Driver driver(context);
    if (!driver.parse_file(argv[index])) {
        return fail("parse error");
    }
    std::unique_ptr<tarnwick::ASTTranslationUnit> unit = std::move(context.unit);
    tarnwick::TypeChecker checker;
    unit->accept(checker);
    std::unique_ptr<tarnwick::Scope> scope = checker.take_scope();
    if (checker.error_count() != 0 || scope == nullptr) {
        return fail("type errors");
    }

    std::vector<std::unique_ptr<tarnwick::CFA>> cfas = tarnwick::build_cfa(*unit, *scope);
    if (cfas.empty()) {
        return fail("building CFA error");
    }
    std::unique_ptr<tarnwick::InteractionModel> model = tarnwick::extract_interactions(*unit);
    if (model == nullptr) {
        return fail("building interference model error");
    }
    std::unique_ptr<tarnwick::BIPInterferenceRelation> relation =
        tarnwick::build_interference(*model);
    if (relation == nullptr) {
        return fail("building interference relation error");
    }

    tarnwick::write_cfa_dot(std::cout, tarnwick::cfa_dump_order(*model, cfas));
    if (wait) {
        tarnwick::CFATransformer().transform_cfa(cfas);
        std::vector<const tarnwick::CFA*> components;
        for (const auto& cfa : cfas) {
            components.push_back(cfa.get());
        }
        tarnwick::write_cfa_dot(std::cout, components);
    }
    return 0;
}
