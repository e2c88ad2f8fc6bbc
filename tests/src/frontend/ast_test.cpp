/*
 * Exercises the syntax tree itself: equality, copying, ownership and parent links, boolean
 * classification, the visitor walk and source locations. Most walk and copy tests share one small
 * unit, built anew for each use, and count on its exact shape and definition order. A recording
 * visitor turns a walk into a list of strings and can be told to answer chosen calls with chosen
 * results, so tests can compare the order of calls and see what skips or stops the walk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/frontend/ast.h"
#include "src/frontend/ast_visitor.h"
#include "src/frontend/location.h"
#include "tests/src/frontend/ast_builders.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using Bin = ASTBinaryExpression;

// An atom type A(int n) with data x, a port p carrying x, places l0 and l1, an initial action
// and one guarded transition; a compound with one instance and one connector; target a.l1.
std::unique_ptr<ASTTranslationUnit> small_unit() {
    // The tests address the definitions by position: 0 is the port type, 1 the atom and 2 the
    // compound. A change in this order or in the nodes below also changes the expected walks.
    auto unit = std::make_unique<ASTTranslationUnit>();
    unit->append(new ASTPortDefinition(id("Port"), nullptr));

    auto* parameter = new ASTDataDeclaration(id("n"));
    parameter->set_data_type(ASTDataDeclaration::TYPE_INT);
    parameter->set_parameter(true);
    // Left without the parameter flag, so x is the atom's own data and does not appear in its
    // header "A(int n)".
    auto* data = new ASTDataDeclaration(id("x"));
    data->set_data_type(ASTDataDeclaration::TYPE_INT);
    auto* port = new ASTPortDeclaration(id("Port"), id("p"), id("x"));
    // Guard and action print as "(x<n)" and "(x=(x+1))", the texts that the expression walk
    // expects.
    auto* transition =
        new ASTSingleTransition(id("p"), id("l0"), id("l1"), binary(id("x"), Bin::OP_LT, id("n")),
                                assign("x", binary(id("x"), Bin::OP_PLUS, integer("1"))));
    // The single parameter, data, port and transition are passed without lists, so no list node
    // shows up for them in a walk. Only the places form a list, seen as "l0 , l1 ".
    unit->append(new ASTAtomDefinition(
        id("A"), parameter, data, port, expression_list({id("l0"), id("l1")}),
        new ASTInitialTransition(id("l0"), assign("x", integer("0"))), transition));

    auto* instance = new ASTAtomDeclaration(id("A"), id("a"), integer("1"));
    auto* connector = new ASTConnectorDeclaration(id("Sync"), id("s"), qid("a", "p"));
    unit->append(new ASTCompoundDefinition(id("C"), instance, connector));
    // Set after the definitions were appended, yet a walk visits the package name before them: the
    // order of the walk does not depend on the order of the calls here.
    unit->set_package_name(new ASTName("P"));
    unit->set_target(qid("a", "l1"));
    return unit;
}

// Records every call as "visit <category> <printed node>" or "leave ...".
class RecordingVisitor : public ASTVisitor {
public:
    using ASTVisitor::ASTVisitor;

    int visit(const ASTExpression* node) override { return note("visit E", *node); }
    int visit(const ASTName* node) override { return note("visit N", *node); }
    int visit(const ASTStatement* node) override { return note("visit S", *node); }
    int visit(const ASTTransition* node) override { return note("visit T", *node); }
    int visit(const ASTDeclaration* node) override { return note("visit Dc", *node); }
    int visit(const ASTDefinition* node) override { return note("visit Df", *node); }
    // Records the bare call without the printed unit, so the tests can look for exactly "visit U"
    // and "leave U".
    int visit(const ASTTranslationUnit*) override {
        calls.push_back("visit U");
        return answer("visit U");
    }
    int leave(const ASTExpression* node) override { return note("leave E", *node); }
    int leave(const ASTName* node) override { return note("leave N", *node); }
    int leave(const ASTStatement* node) override { return note("leave S", *node); }
    int leave(const ASTTransition* node) override { return note("leave T", *node); }
    int leave(const ASTDeclaration* node) override { return note("leave Dc", *node); }
    int leave(const ASTDefinition* node) override { return note("leave Df", *node); }
    int leave(const ASTTranslationUnit*) override {
        calls.push_back("leave U");
        return answer("leave U");
    }

    // The result for calls whose record starts with `prefix`; 1 for all others.
    std::vector<std::pair<std::string, int>> answers;
    // Kept in call order, one entry for each visit or leave that reached this visitor.
    std::vector<std::string> calls;

private:
    // Keeps only the first line of the printed node, so a whole atom definition is recorded as
    // "visit Df atom type A(int n)". A text without a newline is kept in full, since find then
    // gives npos. The printing is a separate walk with its own visitor and adds nothing to calls.
    int note(const std::string& what, const ASTNode& node) {
        const std::string text = printed(node);
        calls.push_back(what + " " + text.substr(0, text.find('\n')));
        return answer(calls.back());
    }
    int answer(const std::string& call) const {
        // The first matching entry wins, so a narrow prefix must stand before a wider one. The
        // prefix "visit" covers the visits of every category, "visit Df atom" just those of atom
        // definitions.
        for (const auto& [prefix, result] : answers) {
            if (call.compare(0, prefix.size(), prefix) == 0) {
                return result;
            }
        }
        return 1;
    }
};

TEST(ASTEquality, ComparesStructureOnly) {
    std::unique_ptr<ASTExpression> x(id("x"));
    std::unique_ptr<ASTExpression> other_x(id("x"));
    // Only this copy gets a location, and it must still equal the plain x: where a node came from
    // is not part of its structure.
    other_x->set_location("m.bip", 4, 2, 4, 3);
    std::unique_ptr<ASTExpression> one(integer("1"));
    // An id without a name equals another one without a name, but not a named one, whichever side
    // the call is made on.
    std::unique_ptr<ASTExpression> nameless(new ASTIdExpression(nullptr));
    std::unique_ptr<ASTExpression> other_nameless(new ASTIdExpression(nullptr));
    // One list is a prefix of the other. Both directions are compared, because a check that ran
    // only over the elements of the left list would accept the shorter one.
    std::unique_ptr<ASTExpression> ab(expression_list({id("a"), id("b")}));
    std::unique_ptr<ASTExpression> a(expression_list({id("a")}));
    std::unique_ptr<ASTExpression> empty(new ASTExpressionList());
    std::unique_ptr<ASTExpression> other_empty(new ASTExpressionList());
    // Same text as the integer literal but another kind, so text alone must not decide equality.
    std::unique_ptr<ASTExpression> one_float(
        new ASTLiteralExpression("1", ASTLiteralExpression::LIT_FLOAT));
    std::unique_ptr<ASTExpression> minus(binary(id("a"), Bin::OP_MINUS, id("b")));
    std::unique_ptr<ASTExpression> plus(binary(id("a"), Bin::OP_PLUS, id("b")));

    EXPECT_FALSE(x->equals(nullptr));
    EXPECT_FALSE(x->equals(one.get()));
    EXPECT_FALSE(one->equals(x.get()));
    EXPECT_TRUE(x->equals(other_x.get()));
    EXPECT_TRUE(nameless->equals(other_nameless.get()));
    EXPECT_FALSE(nameless->equals(x.get()));
    EXPECT_FALSE(x->equals(nameless.get()));
    EXPECT_FALSE(ab->equals(a.get()));
    EXPECT_FALSE(a->equals(ab.get()));
    EXPECT_TRUE(empty->equals(other_empty.get()));
    EXPECT_FALSE(one->equals(one_float.get()));
    EXPECT_FALSE(minus->equals(plus.get()));

    ASTExpressionStatement with(id("x"));
    // A statement may have no expression at all; comparing it with a filled one must give false
    // from either side without following the null pointer.
    ASTExpressionStatement without(nullptr);
    EXPECT_FALSE(with.equals(&without));
    EXPECT_FALSE(without.equals(&with));

    auto internal =
        std::make_unique<ASTSingleTransition>(id("p"), id("a"), id("b"), nullptr, nullptr);
    // Cloned before the flag is set, so the two transitions differ in nothing but that flag.
    auto plain = internal->clone();
    internal->set_internal(true);
    EXPECT_FALSE(internal->equals(plain.get()));
}

TEST(ASTEquality, WholeUnitsCompareDefinitionByDefinition) {
    auto first = small_unit();
    auto second = small_unit();
    // Must hold before the loop, which uses the size of the first unit to index the second.
    ASSERT_EQ(first->definitions().size(), second->definitions().size());
    for (std::size_t i = 0; i < first->definitions().size(); ++i) {
        EXPECT_TRUE(first->definitions()[i]->equals(second->definitions()[i].get()));
    }
    // An atom and a compound definition, so this compares two different classes.
    EXPECT_FALSE(first->definitions()[1]->equals(first->definitions()[2].get()));
}

// Puts the address of each node the walk reaches into the set. Parts that are not walked, such as
// the target of a unit, are not collected.
void collect(const ASTNode* node, std::set<const ASTNode*>& nodes) {
    struct Collector : ASTVisitor {
        // Has no value until it is assigned below, which must happen before accept calls add.
        std::set<const ASTNode*>* nodes;
        int visit(const ASTExpression* n) override { return add(n); }
        int visit(const ASTName* n) override { return add(n); }
        int visit(const ASTStatement* n) override { return add(n); }
        int visit(const ASTTransition* n) override { return add(n); }
        int visit(const ASTDeclaration* n) override { return add(n); }
        int visit(const ASTDefinition* n) override { return add(n); }
        int visit(const ASTTranslationUnit* n) override { return add(n); }
        int add(const ASTNode* n) {
            nodes->insert(n);
            // One lets the walk go on into the children; a zero would end it and a two would leave
            // them out.
            return 1;
        }
    } collector;
    collector.nodes = &nodes;
    node->accept(collector);
}

TEST(ASTCopy, CloneIsDeepAndEqual) {
    auto unit = small_unit();
    const ASTDefinition* atom = unit->definitions()[1].get();
    std::unique_ptr<ASTDefinition> copy = atom->clone();
    EXPECT_TRUE(copy->equals(atom));
    EXPECT_EQ(copy->parent(), unit.get()) << "a clone keeps the source's parent until adopted";

    std::set<const ASTNode*> source_nodes;
    std::set<const ASTNode*> copy_nodes;
    collect(atom, source_nodes);
    collect(copy.get(), copy_nodes);
    // Equal counts together with no shared address in the loop below show that every walked node
    // was duplicated.
    EXPECT_EQ(source_nodes.size(), copy_nodes.size());
    for (const ASTNode* node : copy_nodes) {
        EXPECT_EQ(source_nodes.count(node), 0u);
        // The root of the copy is left out because its parent is still the source unit, which is
        // not among the copied nodes.
        if (node != copy.get()) {
            EXPECT_EQ(copy_nodes.count(node->parent()), 1u)
                << "children of a copy hang from the copy";
        }
    }

    // Copying a whole unit differs from clone in its parent links: the copied definitions hang
    // from the new unit straight away, as the last check of this test shows.
    ASTTranslationUnit unit_copy(*unit);
    ASSERT_EQ(unit_copy.definitions().size(), 3u);
    EXPECT_TRUE(unit_copy.definitions()[2]->equals(unit->definitions()[2].get()));
    EXPECT_TRUE(unit_copy.target()->equals(unit->target()));
    EXPECT_EQ(unit_copy.package_name()->name(), "P");
    EXPECT_EQ(unit_copy.definitions()[0]->parent(), &unit_copy);
}

TEST(ASTCopy, AssignmentCopiesDeeplyAndKeepsItsPlaceInTheTree) {
    ASTExpressionStatement holder(binary(id("x"), Bin::OP_PLUS, id("y")));
    // The accessor gives a const pointer, and the cast allows assigning to the node in place while
    // the holder keeps owning it. The node was not created const, so writing through the pointer
    // is allowed.
    auto* target = const_cast<ASTBinaryExpression*>(
        dynamic_cast<const ASTBinaryExpression*>(holder.expression()));
    ASTBinaryExpression source(integer("1"), Bin::OP_MULT, id("z"));
    source.set_location("m.bip", 3, 4, 3, 9);

    *target = source;
    EXPECT_TRUE(target->equals(&source));
    // Assignment takes over operator, children and location from the source, but not its parent:
    // the target stays under its holder. The new children point to the target, not to the source.
    EXPECT_EQ(target->parent(), &holder);
    EXPECT_EQ(target->left()->parent(), target);
    EXPECT_EQ(target->first_line(), 3u);
    EXPECT_EQ(target->file_name(), "m.bip");

    *target = *target;
    // After assigning to itself the node must still be (1*z), with its children alive.
    EXPECT_TRUE(target->equals(&source));

    // Assigning a node its own descendant must not read freed memory.
    ASTBinaryExpression nested(binary(id("a"), Bin::OP_MINUS, id("b")), Bin::OP_PLUS, id("c"));
    // The source (a-b) is owned by the node being overwritten, ((a-b)+c). The copy has to be
    // complete before the old children are released.
    nested = *dynamic_cast<const ASTBinaryExpression*>(nested.left());
    std::unique_ptr<ASTExpression> expected(binary(id("a"), Bin::OP_MINUS, id("b")));
    EXPECT_TRUE(nested.equals(expected.get()));

    ASTTranslationUnit unit;
    // The right-hand unit is a temporary that dies at the end of this statement, so the size check
    // after it reads definitions that the target owns itself.
    unit = *small_unit();
    EXPECT_EQ(unit.definitions().size(), 3u);
    // Self-assignment on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
    unit = unit;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    // Still three: the definitions were neither cleared before the copy nor appended a second
    // time.
    EXPECT_EQ(unit.definitions().size(), 3u);
}

TEST(ASTNode, SettersReplaceAndAdopt) {
    ASTIfStatement conditional(id("c"), assign("x", integer("1")), nullptr);
    EXPECT_EQ(conditional.else_clause(), nullptr);
    // The setter fills a part that was null and also links the new child to its parent, so callers
    // need not set the link themselves.
    conditional.set_else_clause(assign("x", integer("2")));
    ASSERT_NE(conditional.else_clause(), nullptr);
    EXPECT_EQ(conditional.else_clause()->parent(), &conditional);
    conditional.set_condition(id("d"));
    EXPECT_EQ(printed(conditional), "if(d)then (x=1) ;  else (x=2) ; fi");
    // Null is a valid argument here and removes the else part again.
    conditional.set_else_clause(nullptr);
    EXPECT_EQ(conditional.else_clause(), nullptr);

    ASTDeclarationList list;
    // Appending null is ignored and leaves the list empty, so a list holds no null entry from this
    // call.
    list.append(nullptr);
    EXPECT_EQ(list.size(), 0u);
    list.append(new ASTDataDeclaration(id("x")));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.declarations()[0]->parent(), &list);
}

TEST(ASTNode, TranslationUnitIsNeverAnsweredByTheTree) {
    auto unit = small_unit();
    std::set<const ASTNode*> nodes;
    collect(unit.get(), nodes);
    // Makes sure the walk reached a real tree; with an empty set the loop below would pass without
    // checking anything.
    EXPECT_GT(nodes.size(), 20u);
    for (const ASTNode* node : nodes) {
        // Holds for the unit too, which is in the set along with its descendants.
        EXPECT_EQ(node->translation_unit(), nullptr);
    }
}

TEST(ASTExpression, BooleanClassification) {
    struct Case {
        ASTExpression* expression;
        bool boolean;
    };
    // The outermost node alone decides. Comparisons, "and", "or" and "not" count as boolean;
    // assignment and arithmetic do not. Names and the literals true and false do not either, nor
    // does a list, even if its only element is a comparison.
    const Case cases[] = {
        {binary(id("a"), Bin::OP_ASSIGN, id("b")), false},
        {binary(id("a"), Bin::OP_EQ, id("b")), true},
        {binary(id("a"), Bin::OP_NE, id("b")), true},
        {binary(id("a"), Bin::OP_GE, id("b")), true},
        {binary(id("a"), Bin::OP_GT, id("b")), true},
        {binary(id("a"), Bin::OP_LE, id("b")), true},
        {binary(id("a"), Bin::OP_LT, id("b")), true},
        {binary(id("a"), Bin::OP_AND, id("b")), true},
        {binary(id("a"), Bin::OP_OR, id("b")), true},
        {binary(id("a"), Bin::OP_DIV, id("b")), false},
        {binary(id("a"), Bin::OP_MINUS, id("b")), false},
        {binary(id("a"), Bin::OP_MULT, id("b")), false},
        {binary(id("a"), Bin::OP_PLUS, id("b")), false},
        {new ASTUnaryExpression(ASTUnaryExpression::OP_NOT, id("a")), true},
        {new ASTUnaryExpression(ASTUnaryExpression::OP_MINUS, id("a")), false},
        {new ASTLiteralExpression("true", ASTLiteralExpression::LIT_BOOL), false},
        {new ASTLiteralExpression("false", ASTLiteralExpression::LIT_BOOL), false},
        {id("a"), false},
        {expression_list({binary(id("a"), Bin::OP_EQ, id("b"))}), false},
    };
    for (const Case& c : cases) {
        // Frees the row's tree at the end of each round, so a row must not share nodes with
        // another.
        std::unique_ptr<ASTExpression> owned(c.expression);
        // The printed expression names the failing row in the message.
        EXPECT_EQ(owned->is_boolean_expression(), c.boolean) << printed(*owned);
    }
}

TEST(ASTVisitorWalk, VisitsEveryCategoryInFieldOrder) {
    auto unit = small_unit();
    RecordingVisitor visitor;
    EXPECT_TRUE(unit->accept(visitor));
    // Calls nest: the leave of a node comes after those of its children, so "visit N Port" and
    // "leave N Port" lie between the visit and leave of the expression Port. The port type has
    // null parameters, and these cause no calls at all.
    const std::vector<std::string> expected_start = {
        "visit U",
        "visit N P",
        "leave N P",
        "visit Df port type Port()",
        "visit E Port",
        "visit N Port",
        "leave N Port",
        "leave E Port",
        "leave Df port type Port()",
        "visit Df atom type A(int n)",
        "visit E A",
        "visit N A",
        "leave N A",
        "leave E A",
        "visit Dc int n",
        "visit E n",
        "visit N n",
        "leave N n",
        "leave E n",
        "leave Dc int n",
    };
    // Guards the iterator sum below, which would run past the end of a shorter record.
    ASSERT_GE(visitor.calls.size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(visitor.calls.begin(),
                                       visitor.calls.begin() + expected_start.size()),
              expected_start);
    EXPECT_EQ(visitor.calls.back(), "leave U");
    for (const std::string& call : visitor.calls) {
        EXPECT_NE(call, "visit E a.l1") << "the target is never walked";
    }
}

TEST(ASTVisitorWalk, SkippingADefinitionGoesOnWithTheNext) {
    auto unit = small_unit();
    RecordingVisitor visitor;
    // Two means to skip: the node's children and its leave call are left out, but the walk as a
    // whole continues and accept still returns true.
    visitor.answers = {{"visit Df atom", 2}};
    EXPECT_TRUE(unit->accept(visitor));
    const auto& calls = visitor.calls;
    auto atom = std::find(calls.begin(), calls.end(), "visit Df atom type A(int n)");
    ASSERT_NE(atom, calls.end());
    // The next element is read below, so the atom must not be the last record.
    ASSERT_NE(atom + 1, calls.end());
    EXPECT_EQ(*(atom + 1), "visit Df compound type C()") << "no child and no leave of the atom";
    // With start position 0, rfind matches only at the beginning of the string, so this counts the
    // records that begin with the leave of the atom.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("leave Df atom", 0) == 0; }),
              0);
}

TEST(ASTVisitorWalk, ZeroFromVisitOrLeaveStopsTheWholeWalk) {
    // Both prefixes are seven characters long, which the comparison of the last record relies on.
    // The first statement reached is the initial action (x=0), as the initial transition is walked
    // before the others.
    for (const char* stop : {"visit S", "leave S"}) {
        // A new unit and visitor for each round, so that records of the first stop do not mix with
        // those of the second.
        auto unit = small_unit();
        RecordingVisitor visitor;
        visitor.answers = {{stop, 0}};
        EXPECT_FALSE(unit->accept(visitor)) << stop;
        ASSERT_FALSE(visitor.calls.empty());
        EXPECT_EQ(visitor.calls.back().compare(0, 7, stop), 0)
            << stop << ": nothing after the stopping call, last was " << visitor.calls.back();
    }
}

TEST(ASTVisitorWalk, AnyOtherResultCountsAsOne) {
    auto unit = small_unit();
    RecordingVisitor ones;
    RecordingVisitor sevens;
    // Neither 7 nor -3 is one of the special values 0 and 2, so the walk must run exactly as with
    // 1. The two prefixes together cover every record, the unit's included.
    sevens.answers = {{"visit", 7}, {"leave", -3}};
    unit->accept(ones);
    EXPECT_TRUE(unit->accept(sevens));
    EXPECT_EQ(ones.calls, sevens.calls);
}

TEST(ASTVisitorWalk, ExpressionOnlyVisitorSeesEveryExpressionButTheTarget) {
    auto unit = small_unit();
    // The flags choose the categories that are reported. The first stands for expressions and the
    // second, used alone in the next test, for names.
    RecordingVisitor visitor(true, false, false, false, false, false, false);
    EXPECT_TRUE(unit->accept(visitor));
    std::vector<std::string> visits;
    for (const std::string& call : visitor.calls) {
        EXPECT_EQ(call.compare(0, 7, "visit E") == 0 || call.compare(0, 7, "leave E") == 0, true)
            << call;
        if (call.compare(0, 7, "visit E") == 0) {
            // Drops "visit E " with its blank, eight characters, and leaves the printed
            // expression.
            visits.push_back(call.substr(8));
        }
    }
    // A parent comes before its parts: "l0 , l1 " before l0 and l1, "(x<n)" before x and n. The
    // qualified "a.p" counts as one expression, since its two halves are plain names. The target
    // a.l1 would follow at the end if it were walked.
    const std::vector<std::string> expected = {
        "Port",  "A", "n", "x", "Port", "p",  "x",     "l0 , l1 ", "l0", "l1",        "l0",
        "(x=0)", "x", "0", "p", "l0",   "l1", "(x<n)", "x",        "n",  "(x=(x+1))", "x",
        "(x+1)", "x", "1", "C", "A",    "a",  "1",     "Sync",     "s",  "a.p"};
    EXPECT_EQ(visits, expected);
}

TEST(ASTVisitorWalk, UnselectedCategoriesStillWalkTheirChildren) {
    auto unit = small_unit();
    // Names lie beneath expressions, definitions and declarations, none of which is selected here.
    // Seeing them shows that an unselected node still passes the walk on to its children.
    RecordingVisitor visitor(false, true, false, false, false, false, false);
    EXPECT_TRUE(unit->accept(visitor));
    ASSERT_GE(visitor.calls.size(), 4u);
    EXPECT_EQ(visitor.calls[0], "visit N P");
    // Index 1 holds "leave N P", so the second visit is at index 2.
    EXPECT_EQ(visitor.calls[2], "visit N Port");
    // A qualified name shows its qualifier, then its name.
    auto connector = std::find(visitor.calls.begin(), visitor.calls.end(), "visit N s");
    ASSERT_NE(connector, visitor.calls.end());
    // Visits and leaves of names alternate, since a name has no children. One step from "visit N
    // s" is its leave, two steps the qualifier a, and four steps the name p.
    EXPECT_EQ(*(connector + 2), "visit N a");
    EXPECT_EQ(*(connector + 4), "visit N p");
}

TEST(Location, SetNodeLocationTakesTheStartOfTheFirstAndTheEndOfTheLast) {
    // The locations are given the address of this string, so it has to outlive them.
    const std::string file = "m.bip";
    location first(&file, 2, 5);
    // Moves only the end, so the range runs from 2.5 to 2.8.
    first.columns(3);
    location last(&file, 4, 1);
    // Starts at column 1 and ends at 1 + 7 = 8, the last column expected of the node below.
    last.columns(7);
    ASTLiteralExpression node("1", ASTLiteralExpression::LIT_INT);
    set_node_location(&node, first, last);
    EXPECT_EQ(node.file_name(), "m.bip");
    EXPECT_EQ(node.first_line(), 2u);
    EXPECT_EQ(node.first_column(), 5u);
    EXPECT_EQ(node.last_line(), 4u);
    EXPECT_EQ(node.last_column(), 8u);
    // With a single location both ends come from it. The last column is 8 again, but now as 5 + 3,
    // and the line falls back from 4 to 2.
    set_node_location(&node, first);
    EXPECT_EQ(node.last_line(), 2u);
    EXPECT_EQ(node.last_column(), 8u);

    location nameless;
    // A location without a file gives an empty name and replaces the earlier "m.bip" instead of
    // leaving it in place.
    set_node_location(&node, nameless);
    EXPECT_EQ(node.file_name(), "");
}

TEST(Location, PrintedForm) {
    const std::string file = "m.bip";
    struct Case {
        std::uint32_t begin_line, begin_column, end_line, end_column;
        const char* text;
    };
    // The end column lies one past the last character, so it is printed reduced by one: 11 to 14
    // gives "11-13". Ranges of one column or none show just their start. If the lines differ, the
    // end line is written as well, as in "2.7-3.4", and an end at column 1 gives 0. An end column
    // of 0 on the same line also prints just the start.
    const Case cases[] = {
        {1, 11, 1, 14, "m.bip:1.11-13"}, {1, 11, 1, 12, "m.bip:1.11"},
        {1, 11, 1, 11, "m.bip:1.11"},    {2, 3, 4, 1, "m.bip:2.3-4.0"},
        {3, 1, 3, 0, "m.bip:3.1"},       {2, 7, 3, 5, "m.bip:2.7-3.4"},
    };
    for (const Case& c : cases) {
        location range(position(&file, c.begin_line, c.begin_column),
                       position(&file, c.end_line, c.end_column));
        std::ostringstream out;
        out << range;
        EXPECT_EQ(out.str(), c.text);
    }
    std::ostringstream out;
    // With no file, the name and its colon are both left out.
    out << location(nullptr, 5, 2);
    EXPECT_EQ(out.str(), "5.2");

    location moving(&file);
    moving.columns(4);
    moving.step();
    EXPECT_EQ(moving.begin.column, 5u);
    moving.lines(2);
    EXPECT_EQ(moving.end.line, 3u);
    EXPECT_EQ(moving.end.column, 1u);
}

} // namespace
} // namespace tarnwick
