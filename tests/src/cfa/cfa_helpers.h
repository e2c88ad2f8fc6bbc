// Building program models from BIP text and reading automata back for the tests.
#ifndef TARNWICK_TESTS_CFA_CFA_HELPERS_H
#define TARNWICK_TESTS_CFA_CFA_HELPERS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/type_checker.h"
#include "src/cfa/dot_builder.h"
#include "src/cfa/program_model.h"
#include "src/frontend/ast.h"
#include "src/frontend/parse_driver.h"

namespace tarnwick::testing {

inline std::unique_ptr<ASTTranslationUnit> parse(const std::string& text) {
    ParseContext context;
    Driver driver(context);
    EXPECT_TRUE(driver.parse_string(text, "model.bip")) << text;
    return std::move(context.unit);
}

struct BuiltModel {
    std::unique_ptr<ASTTranslationUnit> unit;
    std::unique_ptr<Scope> scope;
    std::vector<std::unique_ptr<CFA>> cfas;
    std::unique_ptr<InteractionModel> interactions;

    const CFA& cfa(const std::string& component) const {
        for (const auto& cfa : cfas) {
            if (cfa->name() == component) {
                return *cfa;
            }
        }
        ADD_FAILURE() << "no automaton " << component;
        static const CFA none("");
        return none;
    }
    std::vector<std::string> cfa_names() const {
        std::vector<std::string> names;
        for (const auto& cfa : cfas) {
            names.push_back(cfa->name());
        }
        return names;
    }
};

// Parses and type-checks a well-typed model, then builds its automata and interactions.
inline BuiltModel build_model(const std::string& text) {
    BuiltModel model;
    model.unit = parse(text);
    TypeChecker checker;
    model.unit->accept(checker);
    EXPECT_EQ(checker.error_count(), 0) << text;
    model.scope = checker.take_scope();
    model.cfas = build_cfa(*model.unit, *model.scope);
    model.interactions = extract_interactions(*model.unit);
    return model;
}

// The control location of that name, never the entry.
inline const CFANode* node_named(const CFA& cfa, const std::string& name) {
    for (const CFANode* node : cfa.nodes()) {
        if (node != cfa.entry() && node->name() == name) {
            return node;
        }
    }
    return nullptr;
}

inline std::string dot_of(const CFA& cfa) {
    std::ostringstream out;
    DotBuilder(out).build_dot_cfa(cfa);
    return out.str();
}

// The DOT label of an edge: the text between the quotes of its statement.
inline std::string label_of(const CFAEdge& edge) {
    std::ostringstream out;
    DotBuilder(out).draw_cfa_edge(edge);
    const std::string text = out.str();
    const std::size_t open = text.find('"');
    const std::size_t close = text.rfind('"');
    return text.substr(open + 1, close - open - 1);
}

// Every edge as "from -> to : label" by node names, in creation order.
inline std::vector<std::string> edges_of(const CFA& cfa) {
    std::vector<const CFAEdge*> edges;
    for (const CFANode* node : cfa.nodes()) {
        edges.insert(edges.end(), node->out_edges().begin(), node->out_edges().end());
    }
    std::sort(edges.begin(), edges.end(), CFANode::EdgeLt());
    std::vector<std::string> texts;
    for (const CFAEdge* edge : edges) {
        texts.push_back(edge->from().name() + " -> " + edge->to().name() + " : " + label_of(*edge));
    }
    return texts;
}

} // namespace tarnwick::testing

#endif
