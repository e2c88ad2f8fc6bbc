/*
 * Checks the three text forms of a circuit: S-expressions, daVinci terms and GDL graphs. Each
 * fixture method prints into a file and returns the text, which is compared whole for small
 * circuits and by counting fragments for larger ones. An S-expression repeats a shared sub-circuit
 * at each use, while the graph forms write a vertex once and refer to it by name afterwards. The
 * order of an AND's or IFF's sons is not fixed, so the expectations read it from the circuit.
 */
#include "tests/core/rbc/circuit_oracle.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using circuit_oracle::RbcEnv;

class RbcOutputTest : public RbcEnv {
public:
    std::string sexpr(Rbc_ptr f) {
        return written([&](FILE* file) { Rbc_OutputSexpr(rbcm, f, file); });
    }
    std::string davinci(Rbc_ptr f) {
        return written([&](FILE* file) { Rbc_OutputDaVinci(rbcm, f, file); });
    }
    std::string gdl(Rbc_ptr f) {
        return written([&](FILE* file) { Rbc_OutputGdl(rbcm, f, file); });
    }
};

// Each search starts one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(RbcOutputTest, SExpressionsWriteEveryOccurrenceWithItsNegations) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr x2 = var(2);
    Rbc_ptr f = neg(And(x1, neg(x2)));
    // Sons are stored in the order of their references.
    const bool x1First = Rbc_GetLeftOpnd(f) == x1;
    EXPECT_EQ(x1First ? "(NOT (AND X1 (NOT X2)))" : "(NOT (AND (NOT X2) X1))", sexpr(f));
    Rbc_ptr iff = Iff(x1, x2);
    const bool iffX1First = Rbc_GetLeftOpnd(iff) == x1;
    EXPECT_EQ(iffX1First ? "(IFF X1 X2)" : "(IFF X2 X1)", sexpr(iff));
    // The three sons of an ITE have different roles and are never swapped, so its text is fixed.
    EXPECT_EQ("(ITE X1 X2 X3)", sexpr(Ite(x1, x2, var(3))));
    EXPECT_EQ("(NOT (ITE X1 (NOT X2) X3))", sexpr(neg(Ite(x1, neg(x2), var(3)))));
    EXPECT_EQ("X7", sexpr(var(7)));
    EXPECT_EQ("(NOT X7)", sexpr(neg(var(7))));
    EXPECT_EQ("TRUE", sexpr(one()));
    // Zero is the complement of the constant one, so there is no separate word for false.
    EXPECT_EQ("(NOT TRUE)", sexpr(zero()));
    // A shared sub-circuit is written at each occurrence.
    Rbc_ptr shared = Ite(x1, x2, var(3));
    // Or is a negated AND of negated operands, so the ITE stands inside a NOT here, and the search
    // is for the inner text only.
    EXPECT_EQ(2u,
              occurrences(sexpr(And(Or(shared, var(4)), Or(shared, var(5)))), "(ITE X1 X2 X3)"));
}

TEST_F(RbcOutputTest, DaVinciWritesAVariableAloneAsOneBoxUnderTheRoot) {
    // Terms nest: the root holds the edge and the edge holds its target node. The edge has no
    // dashed pattern because the variable is not negated.
    EXPECT_EQ("[ l(\"root\",n(\"\",[a(\"OBJECT\",\"\"),a(\"_GO\",\"box\")],[ "
              "l(\"e_1\",e(\"\",[a(\"EDGECOLOR\",\"blue\")],"
              "l(\"x1\",n(\"\",[a(\"OBJECT\",\"x1\"),a(\"COLOR\",\"#FFDDDD\"),"
              "a(\"BORDER\",\"double\"),a(\"_GO\",\"box\")],[]))" // the node
              "))"                                                // the edge
              "])) ]",
              davinci(var(1)));
}

TEST_F(RbcOutputTest, DaVinciNamesEachVertexOnceAndRefersToItAfterwards) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr x2 = var(2);
    // The edges are root to AND, AND to x1, AND to IFF, IFF to x1 and IFF to x2, which makes five.
    // The second of the two edges to x1 only names the node.
    Rbc_ptr f = And(x1, Iff(x1, x2));
    const std::string text = davinci(neg(f));
    EXPECT_EQ(0u, text.find("[ l(\"root\""));
    // The closing text is five characters long, so a last match at size - 5 means that the output
    // ends with it.
    EXPECT_EQ(text.size() - 5, text.rfind("])) ]"));
    // Five edges, the first one dashed (the root is negated); x1 once as a node, once by name.
    EXPECT_EQ(5u, occurrences(text, "l(\"e_"));
    EXPECT_EQ(1u, occurrences(text, "a(\"EDGEPATTERN\",\"dashed\")"));
    EXPECT_EQ(1u, occurrences(text, "l(\"x1\",n("));
    EXPECT_EQ(1u, occurrences(text, "r(\"x1\")"));
    // The label is a slash and a backslash. The output escapes the backslash by doubling it, and
    // the C++ literal doubles each of those again.
    EXPECT_EQ(1u, occurrences(text, "l(\"and_1\",n(\"\",[a(\"OBJECT\",\"/\\\\\"),a(\"COLOR\","
                                    "\"#EEEEFF\"),a(\"FONTFAMILY\",\"lucida\"),"
                                    "a(\"_GO\",\"ellipse\")],["));
    EXPECT_EQ(1u, occurrences(text, "a(\"OBJECT\",\"<-->\"),a(\"COLOR\",\"#CCCCD7\")"));
    // Every opening bracket is closed.
    EXPECT_EQ(occurrences(text, "("), occurrences(text, ")"));
    EXPECT_EQ(occurrences(text, "["), occurrences(text, "]"));
}

TEST_F(RbcOutputTest, TwoIteVerticesAreTwoNodesAndAConstantIsANodeOfItsOwn) {
    Rbc_ptr f = And(Ite(var(1), var(2), var(3)), Ite(var(4), var(5), var(6)));
    const std::string text = davinci(f);
    // The pattern matches only a node's definition, which starts with l( and goes on with n(. A
    // later reference is written r( and is not counted.
    std::regex name("l\\(\"(ite_[0-9]+)\",n\\(");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
         it != std::sregex_iterator(); ++it) {
        // A set is used because two vertices sharing one name would then count as one and fail the
        // check.
        names.insert((*it)[1]);
    }
    EXPECT_EQ(2u, names.size());
    EXPECT_EQ(occurrences(text, "("), occurrences(text, ")"));
    const std::string graph = gdl(f);
    EXPECT_EQ(2u, occurrences(graph, "node: { title: \"ite_"));
    const std::string constant = davinci(zero());
    // Zero is drawn as the node of the constant one at the end of a dashed edge.
    EXPECT_NE(std::string::npos, constant.find("a(\"EDGEPATTERN\",\"dashed\")],l(\"true\",n("));
    EXPECT_EQ(occurrences(constant, "("), occurrences(constant, ")"));
    EXPECT_EQ("graph: {\n    node: { title: \"true\" }\n}", gdl(one()));
}

TEST_F(RbcOutputTest, GdlWritesEachVertexOnceAndEveryEdgeBeforeItsTarget) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr x2 = var(2);
    Rbc_ptr f = And(x1, neg(x2));
    // The expected text is put together from the stored order of the sons.
    const std::string first = Rbc_GetLeftOpnd(f) == x1 ? "x1" : "x2";
    const std::string second = first == "x1" ? "x2" : "x1";
    // The order is depth first: the AND, the edge to a son, that son, then the next edge and son.
    // The negations of the root and of x2 leave no trace in this format.
    EXPECT_EQ("graph: {\n"
              "    node: { title: \"and_1\" }\n"
              "edge: { sourcename: \"and_1\" targetname: \"" +
                  first +
                  "\" }\n"
                  "    node: { title: \"" +
                  first +
                  "\" }\n"
                  "edge: { sourcename: \"and_1\" targetname: \"" +
                  second +
                  "\" }\n"
                  "    node: { title: \"" +
                  second +
                  "\" }\n"
                  "}",
              gdl(neg(f)));
    const std::string shared = gdl(And(x1, Iff(x1, x2)));
    // x1 is a son of both the AND and the IFF, so it has one node and is the target of two edges.
    EXPECT_EQ(1u, occurrences(shared, "title: \"x1\""));
    EXPECT_EQ(2u, occurrences(shared, "targetname: \"x1\""));
    EXPECT_EQ("graph: {\n    node: { title: \"x3\" }\n}", gdl(var(3)));
}

} // namespace
