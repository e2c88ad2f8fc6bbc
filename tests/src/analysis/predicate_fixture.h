// Predicates over one declared integer x inside a running expression API, and nodes of one
// automaton.
#ifndef TARNWICK_TESTS_SRC_ANALYSIS_PREDICATE_FIXTURE_H
#define TARNWICK_TESTS_SRC_ANALYSIS_PREDICATE_FIXTURE_H

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/node/node_types.h"
#include "src/analysis/predicate.h"
#include "src/cfa/cfa.h"
#include "tests/expression_api/constraint_fixture.h"

namespace tarnwick::testing {

class PredicateTest : public ConstraintFixture {
protected:
    void SetUp() override {
        ConstraintFixture::SetUp();
        declare_integer("x");
        declare_integer("y");
    }
    void TearDown() override {
        cfas.clear();
        ConstraintFixture::TearDown();
    }

    // The atom x > bound (or y > bound), a new expression owned by the caller.
    ExprPtr atom(int bound, const std::string& variable = "x") {
        return op(GT, v(variable), n(bound));
    }
    // A new predicate x > bound, with its abstraction variable.
    Predicate* pred(int bound, const std::string& variable = "x") {
        return new Predicate(*api, atom(bound, variable).release());
    }
    std::string text(int bound, const std::string& variable = "x") {
        return atom(bound, variable)->to_string();
    }

    // A new node of a new automaton; with an id, the node takes that id.
    CFANode& node(long id = -1) {
        if (cfas.empty()) {
            cfas.push_back(std::make_unique<CFA>("c"));
        }
        if (id >= 0) {
            CFANode::fresh_id = static_cast<std::uint64_t>(id);
        }
        return *cfas.back()->create_node();
    }

    std::vector<std::unique_ptr<CFA>> cfas;
};

// The printed lines of a precision text: each line's prefix and its items (the text between
// "; " separators). The text must consist of lines "prefix item; item; ... item; ".
struct PrecisionLine {
    std::string prefix;
    std::vector<std::string> items;
};

inline std::vector<PrecisionLine> split_precision_text(const std::string& text,
                                                       bool& ends_with_newline) {
    std::vector<PrecisionLine> lines;
    ends_with_newline = !text.empty() && text.back() == '\n';
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        PrecisionLine parsed;
        std::size_t colon = line.find(" : ");
        if (colon == std::string::npos) {
            ADD_FAILURE() << "no prefix in '" << line << "'";
            continue;
        }
        parsed.prefix = line.substr(0, colon + 3);
        std::string rest = line.substr(colon + 3);
        std::size_t at = 0;
        while (at < rest.size()) {
            std::size_t sep = rest.find("; ", at);
            if (sep == std::string::npos) {
                ADD_FAILURE() << "item without \"; \" in '" << line << "'";
                break;
            }
            parsed.items.push_back(rest.substr(at, sep - at));
            at = sep + 2;
        }
        lines.push_back(parsed);
    }
    return lines;
}

// The text the lines stand for: the inverse of split_precision_text.
inline std::string join_precision_lines(const std::vector<PrecisionLine>& lines,
                                        bool ends_with_newline) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? "\n" : "") + lines[i].prefix;
        for (const std::string& item : lines[i].items) {
            text += item + "; ";
        }
    }
    return text + (ends_with_newline ? "\n" : "");
}

inline std::multiset<std::string> items_of(const std::vector<PrecisionLine>& lines,
                                           std::size_t first, std::size_t count) {
    std::multiset<std::string> items;
    for (std::size_t i = first; i < first + count && i < lines.size(); ++i) {
        items.insert(lines[i].items.begin(), lines[i].items.end());
    }
    return items;
}

} // namespace tarnwick::testing

#endif
