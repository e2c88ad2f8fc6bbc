#ifndef TARNWICK_CFA_DOT_BUILDER_H
#define TARNWICK_CFA_DOT_BUILDER_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "src/frontend/ast_printer.h"

namespace tarnwick {

class CFA;
class CFAEdge;
class CFANode;

// Writes automata as DOT digraphs, one after another on one stream. Nodes and edges come in
// depth-first order from the entry; a node is written once for every edge that reaches it while
// it is still unexpanded. Names and labels are written as they are, without escaping.
class DotBuilder {
public:
    explicit DotBuilder(std::ostream& out);

    void build_dot_cfa(const CFA& cfa);
    // One statement, without the line end.
    void draw_cfa_node(const CFANode& node);
    void draw_cfa_edge(const CFAEdge& edge);
    static std::string node_label(std::uint64_t id);

private:
    std::ostream& out_;
    ASTPrinter printer_;
};

} // namespace tarnwick

#endif
