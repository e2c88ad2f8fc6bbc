// Names qualified by their context.

#include "core/compile/compile_flatten.h"

#include "tests/core/library_env.h"

namespace {

class ConcatContextsTest : public NodePkgEnv {
protected:
    node_ptr top(const char* name) { return find(DOT, nullptr, atom(name)); }
    node_ptr concat(node_ptr context, node_ptr name) {
        return CompileFlatten_concat_contexts(env, context, name);
    }
    // An unshared copy of a shared tree.
    node_ptr fresh(node_ptr node) {
        // The children of an ATOM or a NUMBER are a string or a packed integer, not nodes, so they
        // are carried over unchanged and just the cell is new.
        if (node == nullptr || node_get_type(node) == ATOM || node_get_type(node) == NUMBER) {
            return node == nullptr
                       ? nullptr
                       : NodeMgr_new_node(nodes, node_get_type(node), car(node), cdr(node));
        }
        // The right child of a BIT is a packed integer too, and following it as a node would read
        // a bad address.
        node_ptr right = node_get_type(node) == BIT ? cdr(node) : fresh(cdr(node));
        return NodeMgr_new_node(nodes, node_get_type(node), fresh(car(node)), right);
    }
};

TEST_F(ConcatContextsTest, QualifiesEachKindOfName) {
    node_ptr m1 = top("m1");
    // The context is attached to the innermost name on the left, and an index stays outside it:
    // a[2] in m1 becomes (m1.a)[2], and a.b becomes (m1.a).b. Without a name the context itself is
    // the result.
    const struct {
        const char* what;
        node_ptr context;
        node_ptr name;
        node_ptr expected;
    } cases[] = {
        {"atom at top level", nullptr, atom("x"), top("x")},
        {"array element", m1, find(ARRAY, atom("a"), number(2)),
         find(ARRAY, find(DOT, m1, atom("a")), number(2))},
        {"no name", m1, nullptr, m1},
        {"top-level name", m1, top("x"), find(DOT, m1, atom("x"))},
        {"number", m1, number(3), find(DOT, m1, number(3))},
        {"bit", m1, find(BIT, atom("v"), NODE_FROM_INT(4)),
         find(BIT, find(DOT, m1, atom("v")), NODE_FROM_INT(4))},
        {"qualified name", m1, find(DOT, atom("a"), atom("b")),
         find(DOT, find(DOT, m1, atom("a")), atom("b"))},
        {"nothing at all", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pointer equality suffices because the expected trees are built from shared nodes.
        EXPECT_EQ(c.expected, concat(c.context, c.name));
        // Unshared inputs give the same shared result.
        EXPECT_EQ(c.expected, concat(fresh(c.context), fresh(c.name)));
    }
}

} // namespace
