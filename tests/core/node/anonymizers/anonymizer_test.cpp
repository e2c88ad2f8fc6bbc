// Anonymizers: names of identifiers, names by symbol kind and type, mapping back, map files, and
// anonymised copies of a symbol table.

#include "tests/core/compile/flatten_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/NodeAnonymizerST.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/utils/bimap.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keeps each anonymizer the helpers make in one vector and destroys them in TearDown before the
// base class takes its environment down. That order matters because the anonymizers are created on
// env, and some on the symbol table st as well. A test must therefore not destroy an anonymizer it
// got from dot() or by_table().
class AnonymizerTest : public FlattenEnv {
protected:
    void TearDown() override {
        for (NodeAnonymizerBase_ptr anonymizer : anonymizers) {
            NodeAnonymizerBase_destroy(anonymizer);
        }
        FlattenEnv::TearDown();
    }
    // Makes an anonymizer that numbers identifiers without asking a symbol table. A null prefix
    // selects the default one, which gives x1, x2 and so on; dot("v") gives v1, v2.
    NodeAnonymizerBase_ptr dot(const char* prefix = nullptr) {
        anonymizers.push_back(NODE_ANONYMIZER_BASE(NodeAnonymizerDot_create(env, prefix, 1000)));
        return anonymizers.back();
    }
    // Makes an anonymizer that looks names up in st and builds the new name from kind and type.
    // Symbols may still be declared after this call, as "late" is below.
    NodeAnonymizerBase_ptr by_table() {
        anonymizers.push_back(
            NODE_ANONYMIZER_BASE(NodeAnonymizerST_create(env, nullptr, 1000, st)));
        return anonymizers.back();
    }
    // A map file written by the anonymizer, as text.
    std::string map_file(NodeAnonymizerBase_ptr anonymizer) {
        // Printing reports success with a nonzero result, the opposite of reading, where 0 means
        // success.
        test_support::CapturedFile file;
        EXPECT_NE(0, NodeAnonymizerBase_print_map(anonymizer, file.get()));
        return file.text();
    }
    // Returns 0 when the whole text was accepted and 1 when it was refused.
    int read_map(NodeAnonymizerBase_ptr anonymizer, const std::string& text) {
        test_support::CapturedFile file;
        std::fputs(text.c_str(), file.get());
        // Writing leaves the position at the end of the file. Without the rewind the reader would
        // meet end of file at once and refuse the text as empty.
        std::rewind(file.get());
        return NodeAnonymizerBase_read_map_from_stream(anonymizer, file.get());
    }
    std::vector<NodeAnonymizerBase_ptr> anonymizers;
};

TEST_F(AnonymizerTest, IdentifiersGetNumberedNamesInTheOrderMet) {
    NodeAnonymizerBase_ptr anonymizer = dot();
    EXPECT_TRUE(NodeAnonymizerBase_is_map_empty(anonymizer));
    // The number 3 is no identifier, so it stays as it is and takes no place in the map: the
    // expression yields two entries, m.a and b.
    node_ptr expr = find(AND, find(EQUAL, qname("m.a"), num(3)), find(NOT, atom("b")));
    node_ptr mapped = NodeAnonymizerBase_map_expr(anonymizer, expr);
    // The right child is visited before the left one.
    EXPECT_EQ("(x2 = 3 & !x1)", shown(mapped));
    // Equal shared nodes are one node, so comparing pointers is enough to show that a second pass
    // hands out no new names and that mapping back rebuilds the very expression.
    EXPECT_EQ(mapped, NodeAnonymizerBase_map_expr(anonymizer, expr));
    EXPECT_EQ(expr, NodeAnonymizerBase_map_back(anonymizer, mapped));
    EXPECT_EQ(2u, NodeAnonymizerBase_get_map_size(anonymizer));
    EXPECT_TRUE(NodeAnonymizerBase_is_id_original(anonymizer, qname("m.a")));
    // Unshared copies are the same identifiers.
    EXPECT_TRUE(NodeAnonymizerBase_is_id_original(
        anonymizer, NodeMgr_new_node(nodes, ATOM, car(atom("b")), nullptr)));
    EXPECT_TRUE(NodeAnonymizerBase_is_id_anonymous(anonymizer, atom("x1")));
    // x1 and x2 are taken; x3 would be the next name but counts as anonymous only once it has been
    // handed out.
    EXPECT_FALSE(NodeAnonymizerBase_is_id_anonymous(anonymizer, atom("x3")));
    EXPECT_EQ(nullptr, NodeAnonymizerBase_map_back(anonymizer, atom("unknown")));

    // A name already taken as an anonymous one is skipped; prefixes replace the default one.
    NodeAnonymizerBase_ptr prefixed = dot("v");
    // The forced pair occupies v1 without using up a number, so the next identifier tries v1,
    // finds it taken and gets v2.
    NodeAnonymizerBase_force_map(prefixed, atom("first"), atom("v1"));
    EXPECT_EQ(atom("v2"), NodeAnonymizerBase_map_expr(prefixed, atom("second")));
    // The number runs on across prefixes: after v2 the prefix p yields p3, not p1.
    EXPECT_EQ(0, NodeAnonymizerBase_map(prefixed, atom("third"), "p"));
    EXPECT_EQ(atom("second"), NodeAnonymizerBase_map_back(prefixed, atom("v2")));
    EXPECT_EQ(atom("third"), NodeAnonymizerBase_map_back(prefixed, atom("p3")));
}

TEST_F(AnonymizerTest, TableNamesTellKindAndType) {
    input_var("i", boolean());
    state_var("s", boolean());
    frozen_var("f", word(8));
    state_var("w", word(4, true));
    state_var("n", integer());
    state_var("e", range(1, 3));
    // Two arrays of the same type show the number within a type family going up, from sia_0 to
    // sia_1.
    state_var("ia1",
              SymbType_copy(SymbTablePkg_intarray_type(env, SymbTablePkg_integer_type(env))));
    state_var("ia2",
              SymbType_copy(SymbTablePkg_intarray_type(env, SymbTablePkg_integer_type(env))));
    input_var("wa", SymbType_copy(SymbTablePkg_wordarray_type(
                        env, 2, SymbTablePkg_unsigned_word_type(env, 4))));
    constant("k");
    state_array(
        "arr", [this] { return boolean(); }, 0, 1);
    define("dw", "", "f + 0ud8_1");
    define("db", "", "s & i");
    define("dn", "", "n + 1");
    array_define("ad", "", {"s", "i"});
    SymbLayer_declare_function(
        layer, qname("fn"), nullptr,
        SymbType_create_nfunction(
            env, NFunction_create_uninterpreted(0, nullptr, SymbTablePkg_boolean_type(env))));
    NodeAnonymizerBase_ptr anonymizer = by_table();
    // Variable names join a letter for the kind, letters for the type and a number. Variables
    // count per type family, whatever their kind or width: i and s are both boolean, hence ib_0
    // and sb_1, and f and w are both words, hence fw8_0 and sw4_1. DEFINEs share a single count
    // over all types: dw8_0, db_1, di_2.
    const struct {
        node_ptr name;
        const char* anonymous;
    } rows[] = {
        {atom("i"), "ib_0"},    {atom("s"), "sb_1"},          {atom("f"), "fw8_0"},
        {atom("w"), "sw4_1"},   {atom("n"), "si_0"},          {atom("e"), "ss_0"},
        {atom("ia1"), "sia_0"}, {atom("ia2"), "sia_1"},       {atom("wa"), "iwa_0"},
        {atom("k"), "c_0"},     {atom("arr"), "a0"},          {atom("dw"), "dw8_0"},
        {atom("db"), "db_1"},   {atom("dn"), "di_2"},         {atom("ad"), "m0"},
        {atom("fn"), "f_0"},    {atom("nowhere"), "nowhere"},
    };
    // The order of the rows is part of the test, since a name gets its number when it is first
    // mapped. Swapping the rows of i and s would give sb_0 and ib_1.
    for (const auto& row : rows) {
        EXPECT_EQ(row.anonymous, shown(NodeAnonymizerBase_map_expr(anonymizer, row.name)))
            << shown(row.name);
    }
    // The map holds resolved names; a name the table does not know is not anonymised.
    EXPECT_TRUE(NodeAnonymizerBase_is_id_original(anonymizer, qname("s")));
    EXPECT_FALSE(NodeAnonymizerBase_is_id_original(anonymizer, atom("nowhere")));
    // The flattened expression holds the resolved names of s and i, which the loop has already
    // mapped, so the same anonymous names come back.
    EXPECT_EQ("(sb_1 & ib_0)", shown(NodeAnonymizerBase_map_expr(anonymizer, flat("s & i"))));
    // Element names are not identifiers of their own: their parts are anonymised.
    EXPECT_EQ("a0[0]", shown(NodeAnonymizerBase_map_expr(anonymizer, qname("arr[0]"))));
    // A prefix asks for the generic names.
    state_var("late", boolean());
    // Generic numbers are counted apart from those by kind and type: the many names mapped above
    // leave this count untouched, and the first generic name is el1. The pair is entered under the
    // resolved name, so the lookup below finds it and builds no name from the boolean type.
    NodeAnonymizerBase_map(anonymizer, qname("late"), "el");
    EXPECT_EQ("el1", shown(NodeAnonymizerBase_map_expr(anonymizer, qname("late"))));
}

TEST_F(AnonymizerTest, MapFilesReadBackTheSamePairs) {
    NodeAnonymizerBase_ptr anonymizer = dot();
    NodeAnonymizerBase_map_expr(anonymizer,
                                find(AND, qname("m.sub.x"), find(OR, qname("y"), atom("z"))));
    // An entry is written in prefix form: a dot for the DOT node, its left side, a comma, its
    // right side, with nothing for an empty left side. So y, a DOT over nothing and y, becomes
    // ".,y", and m.sub.x, three nested DOTs, becomes "...,m,sub,x". The pairs stand in the order
    // they were made, rightmost identifier first.
    std::string text = map_file(anonymizer);
    EXPECT_EQ("ORIGINAL ID : ANONYMOUS ID\n"
              "z:x1\n"
              ".,y:x2\n"
              "...,m,sub,x:x3\n",
              text);
    NodeAnonymizerBase_ptr reader = dot();
    EXPECT_EQ(0, read_map(reader, text));
    EXPECT_EQ(3u, NodeAnonymizerBase_get_map_size(reader));
    EXPECT_EQ(text, map_file(reader));
    // The reader rebuilds the nested DOTs as shared nodes, so the result is the same node as the
    // one qname makes.
    EXPECT_EQ(qname("m.sub.x"), NodeAnonymizerBase_map_back(reader, atom("x3")));
    // Reading the same pairs again changes nothing.
    EXPECT_EQ(0, read_map(reader, text));
    EXPECT_EQ(3u, NodeAnonymizerBase_get_map_size(reader));

    // Numbers and indexed names come back as plain names with their printed text.
    NodeAnonymizerBase_ptr odd = dot();
    NodeAnonymizerBase_force_map(odd, find(DOT, qname("a"), num(3)), atom("n1"));
    // An ATOM can carry a number on its right side; it prints as the text, an underscore and the
    // number, here q_2.
    NodeAnonymizerBase_force_map(odd, find(ATOM, car(atom("q")), NODE_FROM_INT(2)), atom("n2"));
    std::string odd_text = map_file(odd);
    EXPECT_EQ("ORIGINAL ID : ANONYMOUS ID\n..,a,3:n1\nq_2:n2\n", odd_text);
    NodeAnonymizerBase_ptr odd_reader = dot();
    EXPECT_EQ(0, read_map(odd_reader, odd_text));
    // The file does not tell a number from a name, so what is read back differs from what was
    // written: the 3 returns as an atom, and q with index 2 as the single atom q_2.
    EXPECT_EQ(find(DOT, qname("a"), atom("3")),
              NodeAnonymizerBase_map_back(odd_reader, atom("n1")));
    EXPECT_EQ(atom("q_2"), NodeAnonymizerBase_map_back(odd_reader, atom("n2")));
}

TEST_F(AnonymizerTest, MalformedOrConflictingMapFilesAreRefused) {
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"empty file", ""},
        {"no colon", "ORIGINAL ID : ANONYMOUS ID\nab\n"},
        {"missing anonymous name", "ORIGINAL ID : ANONYMOUS ID\na:\n"},
        {"missing original", "ORIGINAL ID : ANONYMOUS ID\n:x1\n"},
        {"third field", "ORIGINAL ID : ANONYMOUS ID\na:x1:b\n"},
        {"carriage return", "ORIGINAL ID : ANONYMOUS ID\na:x1\r\n"},
        {"two identifiers in a field", "ORIGINAL ID : ANONYMOUS ID\na.b:x1\n"},
        {"one name mapped twice", "ORIGINAL ID : ANONYMOUS ID\na:x1\na:x2\n"},
        {"one image for two names", "ORIGINAL ID : ANONYMOUS ID\na:x1\nb:x1\n"},
        {"conflict with the map", "ORIGINAL ID : ANONYMOUS ID\nknown:x9\n"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.what);
        NodeAnonymizerBase_ptr anonymizer = dot();
        // The forced pair sets up the last row: known already has the image x1, so a file that
        // maps it to x9 contradicts the map.
        NodeAnonymizerBase_force_map(anonymizer, atom("known"), atom("x1"));
        EXPECT_EQ(1, read_map(anonymizer, row.text));
    }
    // A header alone is an empty map; lines of any length are read whole.
    NodeAnonymizerBase_ptr anonymizer = dot();
    // The header is required even when there are no pairs: this text is accepted, while the empty
    // file above is refused.
    EXPECT_EQ(0, read_map(anonymizer, "ORIGINAL ID : ANONYMOUS ID\n"));
    std::string longest(3000, 'q');
    // The last line, b:x2, has no line end and must still be read as a pair.
    EXPECT_EQ(0, read_map(anonymizer, "ORIGINAL ID : ANONYMOUS ID\n" + longest + ":x1\nb:x2"));
    EXPECT_EQ(atom(longest.c_str()), NodeAnonymizerBase_map_back(anonymizer, atom("x1")));
    EXPECT_EQ(atom("b"), NodeAnonymizerBase_map_back(anonymizer, atom("x2")));
    // CR and CRLF end lines as LF does.
    for (const char* end : {"\r", "\r\n"}) {
        SCOPED_TRACE(end);
        NodeAnonymizerBase_ptr ended = dot();
        EXPECT_EQ(0, read_map(ended, std::string("ORIGINAL ID : ANONYMOUS ID") + end + "c:y1" +
                                         end + "d:y2" + end));
        EXPECT_EQ(2u, NodeAnonymizerBase_get_map_size(ended));
        EXPECT_EQ(atom("d"), NodeAnonymizerBase_map_back(ended, atom("y2")));
    }

    // Pairs from a map: the ones before a conflict stay.
    BiMap_ptr pairs = BiMap_create();
    BiMap_put(pairs, atom("c"), atom("x3"));
    // x1 is already the image of the 3000-letter name, so this second pair conflicts and the call
    // returns 1, while c, entered before it, keeps x3.
    BiMap_put(pairs, atom("d"), atom("x1"));
    EXPECT_EQ(1, NodeAnonymizer_read_map_from_bimap(anonymizer, pairs));
    EXPECT_EQ(atom("c"), NodeAnonymizerBase_map_back(anonymizer, atom("x3")));
    // Reading from the map does not take it over; the test made it and destroys it.
    BiMap_destroy(pairs);
}

// Copies of a table keep DEFINEs: a plain copy with their categories and types, an anonymised
// one under the anonymous names, with anonymised bodies.
TEST_F(AnonymizerTest, CopiedTablesKeepTheirDefines) {
    state_var("x", boolean());
    input_var("i", boolean());
    state_var("w", word(8));
    define("d", "", "x & i");
    define("sum", "", "w + 0ud8_1");
    define("m.inner", "m", "TRUE");

    // Names in the blacklist are left out of the copy. The set is needed only during the copy and
    // is released right after it.
    Set_t blacklist = Set_MakeSingleton(qname("m.inner"));
    SymbTable_ptr copy = SymbTable_copy(st, blacklist);
    Set_ReleaseSet(blacklist);
    ASSERT_TRUE(SymbTable_is_symbol_define(copy, qname("d")));
    EXPECT_FALSE(SymbTable_is_symbol_declared(copy, qname("m.inner")));
    // The category follows from what the body reads: x & i uses a state and an input variable,
    // while sum uses only the state variable w.
    EXPECT_EQ(SYMBOL_STATE_INPUT_DEFINE, SymbTable_get_symbol_category(copy, qname("d")));
    EXPECT_EQ(SYMBOL_STATE_DEFINE, SymbTable_get_symbol_category(copy, qname("sum")));
    EXPECT_EQ("unsigned word[8]", type_text(SymbTable_get_symbol_type(copy, qname("sum"))));
    EXPECT_EQ("(x & i)", shown(SymbTable_get_define_flatten_body(copy, qname("d"))));
    SymbTable_destroy(copy);

    NodeAnonymizerBase_ptr anonymizer = by_table();
    // The copy is filled through the anonymizer, which keeps the pairs. The same anonymizer must
    // then be asked for d and sum, since it alone knows under which names they were entered.
    SymbTable_ptr anonymous = SymbTable_anonymize(st, nullptr, anonymizer);
    node_ptr d = NodeAnonymizerBase_map_expr(anonymizer, qname("d"));
    node_ptr sum = NodeAnonymizerBase_map_expr(anonymizer, qname("sum"));
    EXPECT_EQ("db_0", shown(d));
    EXPECT_EQ("dw8_1", shown(sum));
    ASSERT_TRUE(SymbTable_is_symbol_define(anonymous, d));
    EXPECT_EQ("(sb_0 & ib_1)", shown(SymbTable_get_define_body(anonymous, d)));
    // Only identifiers change: the word constant 0ud8_1 stays in the body, and w becomes sw8_0
    // because words are counted apart from the booleans sb_0 and ib_1.
    EXPECT_EQ("sw8_0 + 0ud8_1", shown(SymbTable_get_define_body(anonymous, sum)));
    EXPECT_TRUE(SymbTable_is_symbol_input_var(anonymous, atom("ib_1")));
    EXPECT_EQ("unsigned word[8]", type_text(SymbTable_get_var_type(anonymous, atom("sw8_0"))));
    EXPECT_FALSE(SymbTable_is_symbol_declared(anonymous, qname("x")));
    SymbTable_destroy(anonymous);
}

} // namespace

namespace {

TEST_F(AnonymizerTest, MapEntriesAreNamesNumbersAndDots) {
    NodeAnonymizerBase_ptr anonymizer = dot();
    // The map itself accepts this pair. The PLUS inside the DOT is neither a name, a number nor a
    // DOT, so the error comes only when the map is printed, which is why error_of wraps just that
    // call.
    NodeAnonymizerBase_force_map(anonymizer, find(DOT, qname("a"), find(PLUS, num(1), num(2))),
                                 atom("x1"));
    std::string text = error_of([&] { map_file(anonymizer); });
    EXPECT_NE(std::string::npos,
              text.find("printer_anon_map_entry_print_node: not supported type = 200"))
        << text;
}

} // namespace
