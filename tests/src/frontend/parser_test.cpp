/*
 * Checks the parser from three sides: the exact text of its error messages, the tree it builds
 * with the positions of its nodes, and the round trip from tree to printed text and back. Tests of
 * single texts go through parse_text, which uses a new context and driver for each text and hands
 * over the outcome, the captured standard error and the unit; tests of the driver's own state
 * build a ParseContext and Driver themselves. Error messages give the last column inclusively,
 * while nodes store the column one past their end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/frontend/ast.h"
#include "src/frontend/ast_printer.h"
#include "src/frontend/parse_driver.h"
#include "tests/src/frontend/ast_builders.h"
#include "tests/src/frontend/parse_helpers.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

// A model whose atom type has one place and `text` after its initial transition.
std::string atom_with(const std::string& text) {
    // The fixed part in front is 45 characters long, so text starts at column 46 and its character
    // at offset n is reported at column 46 + n. In "on p from l, k to l" the comma has offset 11,
    // which gives the 1.57 expected below. Changing the prefix shifts the expected column of the
    // cases that use this function.
    return "package m atom type A() place l initial to l " + text + " end end BIPTARGET (a.l)";
}

TEST(ParserErrors, FirstSyntaxErrorWithItsExactMessage) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string head = "m.bip:1.";
    // A position is line.column counted from 1, with an inclusive end for longer tokens: in
    // "package m end" the last word covers columns 11 to 13, hence 1.11-13, while a one-character
    // token gives a single column. Up to four expected tokens are listed; as usual for Bison's
    // detailed messages, a longer list is left out and just the unexpected token is named.
    const Case cases[] = {
        {"package m end",
         "1.11-13: syntax error, unexpected END_T, expecting ATOM_T or COMPOUND_T or "
         "CONNECTOR_T or PORT_T"},
        {"package m port type P() end",
         "1.28: syntax error, unexpected end of file, expecting TARGET_STATE"},
        {"package m\nport type P()\nend\n",
         "4.1: syntax error, unexpected end of file, expecting TARGET_STATE"},
        {"package m port type P() end BIPTARGET (a.l) x",
         "1.45: syntax error, unexpected IDENTIFIER, expecting end of file"},
        {"package m port type P() end BIPTARGET (a.l) end",
         "1.45-47: syntax error, unexpected END_T, expecting end of file"},
        {"package m port type P() end BIPTARGET (a.b.c)",
         "1.43: syntax error, unexpected DOT_T, expecting RPAREN_T or COMMA_T"},
        {"package m port type P() end BIPTARGET ()",
         "1.40: syntax error, unexpected RPAREN_T, expecting IDENTIFIER"},
        {"package m port type P() end BIPTARGET a.l",
         "1.39: syntax error, unexpected IDENTIFIER, expecting LPAREN_T"},
        {"package m port type P() end end BIPTARGET (a.l)",
         "1.29-31: syntax error, unexpected END_T, expecting TARGET_STATE"},
        {"package port type P() end BIPTARGET (a.l)",
         "1.9-12: syntax error, unexpected PORT_T, expecting IDENTIFIER"},
        {"m", "1.1: syntax error, unexpected IDENTIFIER, expecting end of file or PACKAGE_T"},
        {"package m port type P(int) end BIPTARGET (a.l)",
         "1.26: syntax error, unexpected RPAREN_T, expecting IDENTIFIER"},
        {"package m port type P(int x,) end BIPTARGET (a.l)",
         "1.29: syntax error, unexpected RPAREN_T, expecting CT_INT or CT_FLOAT or CT_BOOL"},
        {"package m port type P(integer x) end BIPTARGET (a.l)",
         "1.23-29: syntax error, unexpected IDENTIFIER, expecting RPAREN_T or CT_INT or "
         "CT_FLOAT or CT_BOOL"},
        // Actions
        {"package m atom type A() place l initial to l do { x = 1 } on p from l to l end end "
         "BIPTARGET (a.l)",
         "1.57: syntax error, unexpected RBRACE_T, expecting SEMICOL_T"},
        {"package m atom type A() place l initial to l do { if (x) then x = 1; fi; } on p from "
         "l to l end end BIPTARGET (a.l)",
         "1.72: syntax error, unexpected SEMICOL_T"},
        {"package m atom type A() place l initial to l do { if (x) then fi } on p from l to l "
         "end end BIPTARGET (a.l)",
         "1.63-64: syntax error, unexpected FI_T"},
        {atom_with("on p from l to l do { x + 1; }"),
         "1.70: syntax error, unexpected PLUS_OP, expecting ASSIGN_OP"},
        // Atom types
        {"package m atom type A() data int x, y place l initial to l on p from l to l end end "
         "BIPTARGET (a.l)",
         "1.35: syntax error, unexpected COMMA_T, expecting EXPORT_T or DATA_T or PLACE_T or "
         "PORT_T"},
        {"package m atom type A() port P p() data int x place l initial to l on p from l to l "
         "end end BIPTARGET (a.l)",
         "1.36-39: syntax error, unexpected DATA_T, expecting EXPORT_T or PLACE_T or PORT_T"},
        {"package m atom type A() port P p(x y) place l initial to l on p from l to l end end "
         "BIPTARGET (a.l)",
         "1.36: syntax error, unexpected IDENTIFIER, expecting RPAREN_T or COMMA_T"},
        {atom_with(""), "1.47-49: syntax error, unexpected END_T, expecting INTERNAL_T or ON_T"},
        {atom_with("on p from l, k to l"),
         "1.57: syntax error, unexpected COMMA_T, expecting TO_T"},
        {atom_with("internal p from l to l"),
         "1.55: syntax error, unexpected IDENTIFIER, expecting FROM_T"},
        {atom_with("on p from l to l provided a"),
         "1.72: syntax error, unexpected IDENTIFIER, expecting LPAREN_T"},
        {atom_with("on p from l to l provided (x) provided (y)"),
         "1.76-83: syntax error, unexpected PROVIDED_T, expecting INTERNAL_T or END_T or ON_T"},
        // Expressions: no chaining of comparisons or products, one prefix operator
        {atom_with("on p from l to l provided (a * b * c)"),
         "1.79: syntax error, unexpected MULT_OP, expecting RPAREN_T or OR_OP"},
        {atom_with("on p from l to l provided (a == b == c)"),
         "1.80-81: syntax error, unexpected EQ_OP, expecting RPAREN_T or OR_OP"},
        {atom_with("on p from l to l provided (a < b < c)"),
         "1.79: syntax error, unexpected LT_OP, expecting RPAREN_T or OR_OP"},
        {atom_with("on p from l to l provided (!!a)"), "1.74: syntax error, unexpected NOT_OP"},
        {atom_with("on p from l to l provided (- -a)"), "1.75: syntax error, unexpected MINUS_OP"},
        // Compound and connector types
        {"package m compound type C(int k) component A a() connector S s(a.p) end end "
         "BIPTARGET (a.l)",
         "1.27-29: syntax error, unexpected CT_INT, expecting RPAREN_T"},
        {"package m compound type C() end end BIPTARGET (a.l)",
         "1.29-31: syntax error, unexpected END_T, expecting COMPONENT_T"},
        {"package m compound type C() component A a() end end BIPTARGET (a.l)",
         "1.45-47: syntax error, unexpected END_T, expecting COMPONENT_T or CONNECTOR_T"},
        {"package m connector type S(P p) define p on p end end BIPTARGET (a.l)",
         "1.47-49: syntax error, unexpected END_T, expecting IDENTIFIER or PROVIDED_T or "
         "DOWN_ACTION"},
        {"package m connector type S(P p) define p on p down { } end end BIPTARGET (a.l)",
         "1.54: syntax error, unexpected RBRACE_T"},
        {"package m connector type S() define p end end BIPTARGET (a.l)",
         "1.28: syntax error, unexpected RPAREN_T, expecting IDENTIFIER"},
        // Only the first error of a text is reported.
        {"package m end end end", "1.11-13: syntax error, unexpected END_T, expecting ATOM_T or "
                                  "COMPOUND_T or CONNECTOR_T or PORT_T"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse_text(c.text);
        EXPECT_FALSE(parsed.ok) << c.text;
        // The whole of the captured text is compared, so a second message, a trace line or a
        // missing newline fails the case.
        EXPECT_EQ(parsed.errors, "m.bip:" + c.message + "\n") << c.text;
    }
}

// A comment that the input ends in is refused at its opening, also after a complete model and
// in an input that holds nothing else.
TEST(ParserErrors, UnterminatedCommentIsASyntaxErrorAtItsOpening) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"package m port type P() /* open", "1.25-26"},
        {"package m port type P() end BIPTARGET (a.l)\n  /* tail\n*", "2.3-4"},
        {"/* ...", "1.1-2"},
        {"// a line\n/* a */\n  /* d\n", "3.3-4"},
    };
    for (const auto& [text, where] : cases) {
        const Parsed parsed = parse_text(text);
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_EQ(parsed.errors,
                  "m.bip:" + where + ": syntax error, end of file in the comment opened here\n")
            << text;
    }
}

TEST(ParserErrors, FailedParseLeavesTheContextUnitInPlace) {
    ParseContext context;
    Driver driver(context);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(driver.parse_string("package m port type P() end BIPTARGET (a.l)", "m.bip"));
    // Borrowed pointer: the context still owns the unit, and the address is kept to tell whether
    // the next parse replaces it.
    const ASTTranslationUnit* first = context.unit.get();
    EXPECT_FALSE(driver.parse_string("package m port type", "m.bip"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(context.unit.get(), first);
    // The state that serves a single parse must be gone after a failure too: a scanner left behind
    // or nesting entries from the aborted text would carry over into the next parse with this
    // driver.
    EXPECT_EQ(driver.scanner, nullptr);
    EXPECT_TRUE(driver.nesting.empty());
}

TEST(ParserErrors, UnreadableFilesFailSilently) {
    ParseContext context;
    Driver driver(context);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(driver.parse_file(fixture_path("no-such-model.bip")));
    // A directory instead of a file, so the failure has to be noticed even where opening the path
    // may succeed.
    EXPECT_FALSE(driver.parse_file(std::string(TARNWICK_TEST_DATA)));
    // No message is written for an unreadable file, so callers learn of it from the returned false
    // alone.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The context starts out with a unit, which can be dereferenced before a parse has succeeded;
    // it has no package name yet.
    EXPECT_EQ(context.unit->package_name(), nullptr);
}

TEST(ParseDriver, ParsesFilesWithTheirPathAsFileName) {
    ParseContext context;
    Driver driver(context);
    const std::string path = fixture_path("mutex.bip");
    ASSERT_TRUE(driver.parse_file(path));
    std::unique_ptr<ASTTranslationUnit> unit = std::move(context.unit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->package_name()->name(), "Mutex");
    // Nodes carry the path just as it was given to parse_file, directories included, and the
    // driver still has it after the parse.
    EXPECT_EQ(unit->definitions()[0]->file_name(), path);
    EXPECT_EQ(driver.stream_name, path);
}

TEST(ParseDriver, TracesOnRequest) {
    ParseContext context;
    Driver driver(context);
    // One flag is for the parser's steps, the other for the scanner's matches; both are set before
    // the parse, as the list below needs output from both.
    driver.trace_parsing = true;
    driver.trace_scanning = true;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(driver.parse_string("package m port type P() end BIPTARGET (a.l)", "m.bip"));
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // The phrases are those of Bison's debug trace, save the last, which is Flex's. Each is
    // searched for by itself, so neither order nor count matters.
    for (const char* step :
         {"Starting parse", "Entering state ", "Reading a token", "Next token is", "Shifting",
          "Reducing stack by rule ", "Stack now", "--accepting rule at line "}) {
        EXPECT_NE(trace.find(step), std::string::npos) << step;
    }

    driver.trace_parsing = false;
    driver.trace_scanning = false;
    ::testing::internal::CaptureStderr();
    // The same driver parses again with the flags cleared. The empty text parses without a word,
    // so the captured output can hold only the message from error, with no file name or position
    // in front.
    EXPECT_TRUE(driver.parse_string("", "m.bip"));
    driver.error("plain message");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "plain message\n");
}

TEST(Parser, EmptyInputIsAnEmptyModel) {
    for (const char* text : {"", "  \n\t// nothing\n/* at all */\n"}) {
        const Parsed parsed = parse_text(text);
        EXPECT_TRUE(parsed.ok);
        EXPECT_EQ(parsed.errors, "");
        ASSERT_NE(parsed.unit, nullptr);
        // An empty model still yields a unit, but its package name and target are null and its
        // definitions empty, so code that walks a unit has to check both pointers.
        EXPECT_EQ(parsed.unit->package_name(), nullptr);
        EXPECT_TRUE(parsed.unit->definitions().empty());
        EXPECT_EQ(parsed.unit->target(), nullptr);
    }
}

TEST(Parser, ExpressionGrouping) {
    struct Case {
        const char* guard;
        // The printer puts parentheses around each binary and prefix operation and none around a
        // name or literal, so this text shows the shape of the tree.
        const char* printed;
    };
    // Minus binds tighter than plus: a + b - c becomes a+(b-c), while a - b + c becomes (a-b)+c.
    // Comparison with < or >= binds tighter than ==, and && tighter than ||. Repeated -, + or ||
    // groups to the left. Parentheses in the source leave no node, so ((a)) prints as a.
    const Case cases[] = {
        {"a - b - c", "((a-b)-c)"},
        {"a - b - c - d", "(((a-b)-c)-d)"},
        {"a + b + c", "((a+b)+c)"},
        {"a + b - c", "(a+(b-c))"},
        {"a - b + c", "((a-b)+c)"},
        {"a || b || c", "((a||b)||c)"},
        {"a && b || c && d", "((a&&b)||(c&&d))"},
        {"-a * b", "((-a)*b)"},
        {"a * b - c / d", "((a*b)-(c/d))"},
        {"a - (b - c)", "(a-(b-c))"},
        {"a + 1 < b == c >= 2", "(((a+1)<b)==(c>=2))"},
        {"!(a) && !b", "((!a)&&(!b))"},
        {"x.v != -1.5e3", "(x.v!=(-1.5e3))"},
        {"true || false", "(true||false)"},
        {"((a))", "a"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse_text(model_with_guard(c.guard));
        ASSERT_TRUE(parsed.ok) << c.guard << ": " << parsed.errors;
        EXPECT_EQ(printed(*first_guard(*parsed.unit)), c.printed) << c.guard;
    }
}

// Reads the nodes themselves, without relying on the printer for the grouping. The order changes
// values: with 5, 3 and 1, (5-3)-1 is 1, but 5-(3-1) is 3.
TEST(Parser, SubtractionGroupsToTheLeftInTheTree) {
    const Parsed parsed = parse_text(model_with_guard("a - b - c"));
    ASSERT_TRUE(parsed.ok);
    const auto* outer = dynamic_cast<const ASTBinaryExpression*>(first_guard(*parsed.unit));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->bin_operator(), ASTBinaryExpression::OP_MINUS);
    const auto* inner = dynamic_cast<const ASTBinaryExpression*>(outer->left());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->bin_operator(), ASTBinaryExpression::OP_MINUS);
    EXPECT_EQ(printed(*inner->left()), "a");
    EXPECT_EQ(printed(*inner->right()), "b");
    EXPECT_EQ(printed(*outer->right()), "c");
}

// Nodes are picked by their index in counter.bip and compared with its lines and columns, so
// inserting a line or reordering definitions in that fixture calls for new numbers here. The casts
// double as checks of the node types the parser chooses.
TEST(Parser, TreeOfASampleModel) {
    const Parsed parsed = parse_text(read_fixture("counter.bip"), "counter.bip");
    ASSERT_TRUE(parsed.ok) << parsed.errors;
    const ASTTranslationUnit& unit = *parsed.unit;
    EXPECT_EQ(unit.package_name()->name(), "Counter");
    ASSERT_EQ(unit.definitions().size(), 7u);
    EXPECT_EQ(unit.first_line(), 4u) << "the unit spans its type definitions";
    EXPECT_EQ(unit.last_line(), 48u);

    const auto* plain = dynamic_cast<const ASTPortDefinition*>(unit.definitions()[0].get());
    ASSERT_NE(plain, nullptr);
    // A port type without parameters gives a null pointer, not an empty list; the second component
    // instance below shows the same for arguments.
    EXPECT_EQ(plain->parameters(), nullptr);

    const auto* producer = dynamic_cast<const ASTAtomDefinition*>(unit.definitions()[2].get());
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(printed(*producer->type_name()), "Producer");
    // A single parameter is the declaration itself, without a list around it; two, as in the
    // connector below, come as an ASTDeclarationList. Code that reads parameters has to handle
    // null, one declaration and a list.
    const auto* parameter = dynamic_cast<const ASTDataDeclaration*>(producer->parameters());
    ASSERT_NE(parameter, nullptr);
    EXPECT_TRUE(parameter->parameter());
    EXPECT_EQ(parameter->data_type(), ASTDataDeclaration::TYPE_INT);
    const auto* data = dynamic_cast<const ASTDeclarationList*>(producer->data_declarations());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->size(), 2u);
    const auto* done = dynamic_cast<const ASTDataDeclaration*>(data->declarations()[1].get());
    // Data and parameters share the class ASTDataDeclaration, and the parameter flag is what tells
    // them apart; ports do the same with ASTPortDeclaration.
    EXPECT_FALSE(done->parameter());
    EXPECT_EQ(done->data_type(), ASTDataDeclaration::TYPE_BOOL);
    const auto* ports = dynamic_cast<const ASTDeclarationList*>(producer->port_declarations());
    ASSERT_NE(ports, nullptr);
    const auto* out = dynamic_cast<const ASTPortDeclaration*>(ports->declarations()[0].get());
    EXPECT_TRUE(out->exported());
    EXPECT_FALSE(out->parameter());
    EXPECT_EQ(printed(*out->arguments()), "n");
    const auto* places = dynamic_cast<const ASTExpressionList*>(producer->places());
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(places->expressions().size(), 3u);
    EXPECT_EQ(places->first_line(), places->last_line());
    // The last column is one past the end, so the list covers columns 11 to 26, which is 16
    // characters.
    EXPECT_EQ(places->first_column(), 11u);
    EXPECT_EQ(places->last_column(), 27u);

    const auto* transitions = dynamic_cast<const ASTTransitionList*>(producer->transitions());
    ASSERT_NE(transitions, nullptr);
    ASSERT_EQ(transitions->transitions().size(), 4u);
    const auto* internal =
        dynamic_cast<const ASTSingleTransition*>(transitions->transitions()[2].get());
    ASSERT_NE(internal, nullptr);
    EXPECT_TRUE(internal->internal());
    // An internal transition still has a port node, named after the keyword. Test internal() to
    // recognise one, not a null port.
    EXPECT_EQ(internal->port()->name()->name(), "internal");
    EXPECT_EQ(internal->port()->file_name(), "") << "the keyword's name is not located";
    EXPECT_EQ(internal->first_line(), 17u);
    EXPECT_EQ(internal->last_line(), 20u);
    const auto* action = dynamic_cast<const ASTCompoundStatement*>(internal->action());
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->statements().size(), 2u);
    EXPECT_NE(dynamic_cast<const ASTIfStatement*>(action->statements()[1].get()), nullptr);

    const auto* transfer = dynamic_cast<const ASTConnectorDefinition*>(unit.definitions()[4].get());
    ASSERT_NE(transfer, nullptr);
    const auto* formals = dynamic_cast<const ASTDeclarationList*>(transfer->parameters());
    ASSERT_NE(formals, nullptr);
    ASSERT_EQ(formals->size(), 2u);
    const auto* q = dynamic_cast<const ASTPortDeclaration*>(formals->declarations()[1].get());
    EXPECT_TRUE(q->parameter());
    EXPECT_EQ(q->first_column(), 38u) << "located over its type and name";
    EXPECT_EQ(q->last_column(), 47u);
    const auto* interaction = dynamic_cast<const ASTInteraction*>(transfer->interaction());
    ASSERT_NE(interaction, nullptr);
    // The comparison is by content, so it holds when the connector's on clause names the same
    // ports as its define clause.
    EXPECT_TRUE(interaction->ports()->equals(transfer->defined_ports()));
    EXPECT_NE(interaction->guard(), nullptr);
    EXPECT_NE(interaction->down_action(), nullptr);

    const auto* solo = dynamic_cast<const ASTConnectorDefinition*>(unit.definitions()[5].get());
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->interaction(), nullptr);

    const auto* top = dynamic_cast<const ASTCompoundDefinition*>(unit.definitions()[6].get());
    ASSERT_NE(top, nullptr);
    const auto* instances = dynamic_cast<const ASTDeclarationList*>(top->components());
    ASSERT_NE(instances, nullptr);
    const auto* producer_instance =
        dynamic_cast<const ASTAtomDeclaration*>(instances->declarations()[0].get());
    EXPECT_EQ(printed(*producer_instance->arguments()), "3");
    const auto* consumer_instance =
        dynamic_cast<const ASTAtomDeclaration*>(instances->declarations()[1].get());
    EXPECT_EQ(consumer_instance->arguments(), nullptr);

    const auto* targets = dynamic_cast<const ASTExpressionList*>(unit.target());
    ASSERT_NE(targets, nullptr);
    // A printed expression list has a space after each element, the last included, hence the
    // trailing blank.
    EXPECT_EQ(printed(*targets), "prod.stop cons.got ");
    EXPECT_EQ(targets->first_line(), 51u);
}

TEST(Parser, LocationsOfNodes) {
    const Parsed parsed = parse_text("package m\n"
                                     "port type P(int a, bool b, float c)\n"
                                     "end\n"
                                     "BIPTARGET (x.l)\n",
                                     "loc.bip");
    ASSERT_TRUE(parsed.ok) << parsed.errors;
    const auto* port = dynamic_cast<const ASTPortDefinition*>(parsed.unit->definitions()[0].get());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->file_name(), "loc.bip");
    EXPECT_EQ(port->first_line(), 2u);
    EXPECT_EQ(port->first_column(), 1u);
    EXPECT_EQ(port->last_column(), 36u);
    const auto* parameters = dynamic_cast<const ASTDeclarationList*>(port->parameters());
    ASSERT_NE(parameters, nullptr);
    ASSERT_EQ(parameters->size(), 3u);
    // First column and column past the end of each parameter: int a covers 13 to 17, giving {13,
    // 18}, bool b covers 20 to 25 and float c 28 to 34.
    const std::uint32_t columns[][2] = {{13, 18}, {20, 26}, {28, 35}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const ASTDeclaration* parameter = parameters->declarations()[i].get();
        EXPECT_NE(dynamic_cast<const ASTDataDeclaration*>(parameter), nullptr);
        EXPECT_EQ(parameter->first_column(), columns[i][0]) << i;
        EXPECT_EQ(parameter->last_column(), columns[i][1]) << i;
    }
    // The list runs from the start of its first element to the end of its last, so the parentheses
    // at columns 12 and 35 stay outside.
    EXPECT_EQ(parameters->first_column(), 13u);
    EXPECT_EQ(parameters->last_column(), 35u);

    const auto* name = dynamic_cast<const ASTIdExpression*>(port->type_name());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->first_column(), 11u);
    EXPECT_EQ(name->last_column(), 12u);
    EXPECT_EQ(name->name()->file_name(), "") << "the name inside an identifier is not located";

    // A parenthesised expression keeps the location of what is inside.
    const Parsed guarded = parse_text(model_with_guard("( a+b )"));
    ASSERT_TRUE(guarded.ok);
    const ASTExpression* guard = first_guard(*guarded.unit);
    // The text in front of the guard takes 72 columns, so its own parenthesis is at 73, a at 75
    // and b at 77. The span is thus 75 to 78, the end again being one past b.
    EXPECT_EQ(guard->first_column(), 75u);
    EXPECT_EQ(guard->last_column(), 78u);
}

// Each fixture parses, and its clone and a second parse are equal to it.
TEST(ParserRoundTrip, FixturesParseToEqualTrees) {
    for (const char* name : {"counter.bip", "mutex.bip", "printable.bip"}) {
        const std::string text = read_fixture(name);
        const Parsed first = parse_text(text, name);
        ASSERT_TRUE(first.ok) << name << ": " << first.errors;
        EXPECT_EQ(first.errors, "");
        // The different file name shows that equals looks at content and not at where a node came
        // from.
        const Parsed again = parse_text(text, std::string("other/") + name);
        ASSERT_TRUE(again.ok);
        const ASTTranslationUnit copy(*first.unit);
        ASSERT_EQ(first.unit->definitions().size(), again.unit->definitions().size());
        for (std::size_t i = 0; i < first.unit->definitions().size(); ++i) {
            const ASTDefinition* definition = first.unit->definitions()[i].get();
            EXPECT_TRUE(definition->equals(again.unit->definitions()[i].get())) << name << i;
            EXPECT_TRUE(definition->equals(copy.definitions()[i].get())) << name << i;
            EXPECT_TRUE(definition->clone()->equals(definition)) << name << i;
        }
        EXPECT_TRUE(first.unit->target()->equals(again.unit->target()));
    }
}

// Printing writes a model back as BIP text where the printed forms allow it (no actions, no
// lists of parameters or arguments, one target): re-parsing that text gives an equal tree.
TEST(ParserRoundTrip, PrintedModelParsesToAnEqualTree) {
    const Parsed first = parse_text(read_fixture("printable.bip"), "printable.bip");
    ASSERT_TRUE(first.ok) << first.errors;
    const std::string text = printed(*first.unit);
    const Parsed second = parse_text(text, "printed.bip");
    ASSERT_TRUE(second.ok) << second.errors << text;
    ASSERT_EQ(first.unit->definitions().size(), second.unit->definitions().size());
    for (std::size_t i = 0; i < first.unit->definitions().size(); ++i) {
        EXPECT_TRUE(first.unit->definitions()[i]->equals(second.unit->definitions()[i].get())) << i;
    }
    EXPECT_EQ(second.unit->package_name()->name(), "Printable");
    EXPECT_TRUE(first.unit->target()->equals(second.unit->target()));
    // Printing again must give the same text, which would reveal a difference in the output that
    // equals passes over.
    EXPECT_EQ(printed(*second.unit), text);
}

// Every guard and argument of the sample models prints as an expression that parses back to
// an equal tree.
TEST(ParserRoundTrip, PrintedExpressionsParseToEqualTrees) {
    // Gathers guards, right sides of assignments and if conditions while the unit is walked. The
    // pointers are borrowed from the tree, so a Collector must not be used after its Parsed is
    // gone.
    struct Collector : ASTVisitor {
        std::vector<const ASTExpression*> expressions;
        int visit(const ASTTransition* node) override {
            // Atom transitions and connector interactions both arrive here as ASTTransition, and
            // the casts tell which one it is.
            if (const auto* t = dynamic_cast<const ASTSingleTransition*>(node)) {
                add(t->guard());
            } else if (const auto* i = dynamic_cast<const ASTInteraction*>(node)) {
                add(i->guard());
            }
            return 1;
        }
        int visit(const ASTStatement* node) override {
            if (const auto* s = dynamic_cast<const ASTExpressionStatement*>(node)) {
                // Only the right side is kept: x = x + 1 adds x + 1 to the list.
                const auto* assignment = dynamic_cast<const ASTBinaryExpression*>(s->expression());
                add(assignment->right());
            } else if (const auto* i = dynamic_cast<const ASTIfStatement*>(node)) {
                add(i->condition());
            }
            return 1;
        }
        void add(const ASTExpression* expression) {
            // A null guard, as of a transition without a provided clause, is left out.
            if (expression != nullptr) {
                expressions.push_back(expression);
            }
        }
    };
    for (const char* name : {"counter.bip", "mutex.bip", "printable.bip"}) {
        const Parsed parsed = parse_text(read_fixture(name), name);
        ASSERT_TRUE(parsed.ok);
        Collector collector;
        parsed.unit->accept(collector);
        // Keeps the loop below from passing without checking anything.
        EXPECT_GE(collector.expressions.size(), 3u) << name;
        for (const ASTExpression* expression : collector.expressions) {
            const std::string text = printed(*expression);
            // The helper adds its own parentheses around the printed ones; they make no node, so
            // the trees can be equal.
            const Parsed again = parse_text(model_with_guard(text));
            ASSERT_TRUE(again.ok) << text << again.errors;
            EXPECT_TRUE(first_guard(*again.unit)->equals(expression)) << text;
        }
    }
}

} // namespace
} // namespace tarnwick
