// Properties and the property database: texts, kinds, index strings, lookups, the tabular and
// XML property lists before and after verification, conversion to invariants, the layer names of
// the SAT-based cone, and the undo of a model whose property does not type-check.

#include "core/compile/cmp_struct.h"
#include "core/compile/compile_instantiation.h"
#include "core/prop/Prop_Rewriter.h"
#include "core/prop/Prop_private.h"
#include "core/utils/tuple.h"
#include "tests/core/prop/prop_env.h"

#include <regex>
#include <set>
#include <string>

namespace {

// The flattened model gives twelve properties, and the tests rely on their indices: 0 is the
// CTLSPEC of cell in instance m, 1 and 2 the CTL ones of main, 3 and 4 COMPUTE, 5 and 6 LTL, 7 to
// 9 PSL, 10 and 11 invariants. A specification added or moved here shifts the indices in the
// expected lists, in the trace lookups and in the name lookup of "toggles".
const char* const listed_model = "MODULE cell(c)\n"
                                 "VAR v : boolean;\n"
                                 "ASSIGN init(v) := FALSE; next(v) := c;\n"
                                 "CTLSPEC AG (v -> EX TRUE)\n"
                                 "MODULE main\n"
                                 "VAR x : 0..3; b : boolean; m : cell(b);\n"
                                 "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"
                                 "  init(b) := FALSE; next(b) := !b;\n"
                                 "CTLSPEC NAME reach3 := EF x = 3\n"
                                 "CTLSPEC AG x < 3\n"
                                 "COMPUTE NAME dist := MIN [ x = 0 , x = 3 ]\n"
                                 "COMPUTE MAX [ x = 0 , x = 2 ]\n"
                                 "LTLSPEC G (x = 1 -> X x = 2)\n"
                                 "LTLSPEC NAME toggles := G F b\n"
                                 "PSLSPEC always (b -> next! !b);\n"
                                 "PSLSPEC AG (x < 4);\n"
                                 "PSLSPEC {b ; b} |-> {x = 1};\n"
                                 "INVARSPEC NAME small := x < 3\n"
                                 "INVARSPEC x < 4\n";

// The text is compared character for character, blanks at line ends included. A formula is
// followed by one blank, a COMPUTE by two, and a property of an instance ends in its context, as
// "IN m", with no blank after it. Properties without a name or a trace show N/A in those columns.
const char* const tabular_before =
    "**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n"
    "--------------------------  PROPERTY LIST  -------------------------\n"
    "000 :AG (v -> EX TRUE) IN m\n"
    "  [CTL            Unchecked      N/A    N/A]\n"
    "001 :EF x = 3 \n"
    "  [CTL            Unchecked      N/A    reach3]\n"
    "002 :AG x < 3 \n"
    "  [CTL            Unchecked      N/A    N/A]\n"
    "003 :MIN [ x = 0 , x = 3 ]  \n"
    "  [Quantitative   Unchecked      N/A    dist]\n"
    "004 :MAX [ x = 0 , x = 2 ]  \n"
    "  [Quantitative   Unchecked      N/A    N/A]\n"
    "005 : G (x = 1 ->  X x = 2) \n"
    "  [LTL            Unchecked      N/A    N/A]\n"
    "006 : G ( F b) \n"
    "  [LTL            Unchecked      N/A    toggles]\n"
    "007 :always ((b -> next! (!b))) \n"
    "  [PSL            Unchecked      N/A    N/A]\n"
    "008 :AG x < 4 \n"
    "  [PSL            Unchecked      N/A    N/A]\n"
    "009 :({{b}; {b}} |-> {x = 1}) \n"
    "  [PSL            Unchecked      N/A    N/A]\n"
    "010 :x < 3 \n"
    "  [Invar          Unchecked      N/A    small]\n"
    "011 :x < 4 \n"
    "  [Invar          Unchecked      N/A    N/A]\n";

// The values follow from x running 0, 1, 2, 3 and back to 0. x = 3 is reached after three steps,
// so dist is 3 and both "x < 3" properties are false, while x = 2 comes after two steps, which
// gives the MAX row its 2. b alternates from FALSE, so "toggles" and property 7 hold. Property 9
// stays Unchecked because its verification is refused.
const char* const tabular_after =
    "**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n"
    "--------------------------  PROPERTY LIST  -------------------------\n"
    "000 :AG (v -> EX TRUE) IN m\n"
    "  [CTL            True           N/A    N/A]\n"
    "001 :EF x = 3 \n"
    "  [CTL            True           N/A    reach3]\n"
    "002 :AG x < 3 \n"
    "  [CTL            False          1      N/A]\n"
    "003 :MIN [ x = 0 , x = 3 ]  \n"
    "  [Quantitative   3              N/A    dist]\n"
    "004 :MAX [ x = 0 , x = 2 ]  \n"
    "  [Quantitative   2              N/A    N/A]\n"
    "005 : G (x = 1 ->  X x = 2) \n"
    "  [LTL            True           N/A    N/A]\n"
    "006 : G ( F b) \n"
    "  [LTL            True           N/A    toggles]\n"
    "007 :always ((b -> next! (!b))) \n"
    "  [PSL            True           N/A    N/A]\n"
    "008 :AG x < 4 \n"
    "  [PSL            True           N/A    N/A]\n"
    "009 :({{b}; {b}} |-> {x = 1}) \n"
    "  [PSL            Unchecked      N/A    N/A]\n"
    "010 :x < 3 \n"
    "  [Invar          False          2      small]\n"
    "011 :x < 4 \n"
    "  [Invar          True           N/A    N/A]\n";

// The fixture adds three helpers to the library environment: one verifies the properties of the
// listed model, one prints the whole database in a chosen format, and one builds a single property
// directly from formula text.
class PropTest : public PropEnv {
public:
    // Every property verified by kind; the PSL property outside both subsets is refused.
    void verify_listed() {
        // The order of the kinds decides the trace numbers. CTL runs before the invariants, so the
        // false "AG x < 3" at index 2 gets trace 1 and the false "small" at index 10 gets trace 2,
        // as the expected lists say.
        for (PropType type : {Prop_Ctl, Prop_Compute, Prop_Ltl, Prop_Invar}) {
            PropDb_verify_all_type(db(), type);
        }
        // PSL properties are verified one at a time, each under error_of, because a refusal ends
        // through the error manager and would otherwise cut the loop short. Of the listed ones, 7
        // is in the linear subset, 8 in the branching one, and 9 in neither, so a refusal is
        // expected for 9 alone.
        for (int i = 0; i < PropDb_get_size(db()); ++i) {
            Prop_ptr prop = PropDb_get_prop_at_index(db(), i);
            if (Prop_get_type(prop) == Prop_Psl) {
                // error_of gives "no error" when its callback ends normally, so any other text
                // counts as a refusal.
                bool refused = error_of([&] { Prop_verify(prop); }) != "no error";
                EXPECT_EQ(!Prop_is_psl_ltl(prop) && !Prop_is_psl_obe(prop), refused) << i;
            }
        }
    }
    // Header, rows and footer have to be printed in this order, since in XML the header opens the
    // properties element and the footer closes it.
    std::string list(PropDb_PrintFmt format) {
        return written([&](OStream_ptr stream) {
            // The format is state of the database, not an argument of the print calls. The old one
            // is kept and put back, so a list in XML does not change how later prints look.
            PropDb_PrintFmt old = PropDb_set_print_fmt(db(), format);
            PropDb_print_list_header(db(), stream);
            PropDb_print_all(db(), stream);
            PropDb_print_list_footer(db(), stream);
            PropDb_set_print_fmt(db(), old);
        });
    }
    // The null context stands for the main module. The text does not go through
    // PropDb_prop_parse_and_add, so tests that need an index, a status or a trace set it by hand.
    // The keyword keeps its trailing blank, the form in which PropType_to_parsing_string gives it.
    Prop_ptr partial(const char* keyword, const char* text, PropType type) {
        return property(find(CONTEXT, nullptr, parse_with(keyword, text)), type);
    }
};

TEST_F(PropTest, TabularListBeforeAndAfterVerification) {
    // Drops text already collected, so that the warning read after loading comes from the load
    // itself.
    take_errors();
    ASSERT_NO_FATAL_FAILURE(load_library_model(listed_model));
    std::string warning = take_errors();
    EXPECT_NE(std::string::npos, warning.find("The following PSL property:")) << warning;
    ASSERT_EQ(12, PropDb_get_size(db()));
    EXPECT_EQ(tabular_before, list(PROPDB_PRINT_FMT_TABULAR));
    verify_listed();
    EXPECT_EQ(tabular_after, list(PROPDB_PRINT_FMT_TABULAR));
    // The trace numbers name the traces of the false properties.
    EXPECT_EQ(2, PropDb_get_prop_index_from_trace_index(db(), 0));
    // Trace indices count from 0 while the lists print trace numbers from 1: trace index 1 is the
    // "2" in the row of property 10. Only two traces exist, so index 2 belongs to no property and
    // gives -1.
    EXPECT_EQ(10, PropDb_get_prop_index_from_trace_index(db(), 1));
    EXPECT_EQ(-1, PropDb_get_prop_index_from_trace_index(db(), 2));
}

TEST_F(PropTest, XmlListRows) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(listed_model));
    verify_listed();
    std::string xml = list(PROPDB_PRINT_FMT_XML);
    // A position of 0 means that the document starts with this text: nothing may stand before the
    // XML declaration.
    EXPECT_EQ(0u, xml.find("<?xml version=\"1.0\"?>\n"
                           "<properties xmlns=\"urn:tarnwick:brannoc:properties\"\n"
                           "            xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                           "            xsi:schemaLocation=\"urn:tarnwick:brannoc:properties "
                           "properties.xsd\">\n\n"));
    // This is the same property as row 010 of the tabular list, with its status in capitals and
    // the trace number 2 it gets from the verification order. The bound is -1 here, after a
    // verification that sets none.
    EXPECT_NE(std::string::npos, xml.find("  <property>\n"
                                          "    <name>small</name>\n"
                                          "    <index>10</index>\n"
                                          "    <formula><![CDATA[\n"
                                          "x < 3 \n"
                                          "]]>\n"
                                          "</formula>\n"
                                          "    <type>Invar</type>\n"
                                          "    <status>FALSE</status>\n"
                                          "    <bound>-1</bound>\n"
                                          "    <trace>2</trace>\n"
                                          " </property>\n\n"))
        << xml;
    // A property without a name gets an empty element in XML, where the tabular list shows N/A.
    EXPECT_NE(std::string::npos, xml.find("    <name></name>\n    <index>0</index>\n"));
    // The unchecked row is property 9, the PSL formula that verification refuses.
    EXPECT_NE(std::string::npos, xml.find("<status>UNCHECKED</status>"));
    // The closing tag with its newline is 14 characters long, so finding it at size - 14 shows
    // that nothing follows it.
    EXPECT_EQ(xml.size() - 14, xml.rfind("</properties>\n"));
}

TEST_F(PropTest, EmptyListsAndShowProperty) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : boolean;\n"));
    EXPECT_EQ("**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n"
              "--------------------------  PROPERTY LIST  -------------------------\n"
              "The properties DB is empty.\n",
              list(PROPDB_PRINT_FMT_TABULAR));
    std::string xml = list(PROPDB_PRINT_FMT_XML);
    // With no property to print, a comment takes the place of the rows, and the header and footer
    // still enclose it, so the output remains a complete XML document.
    EXPECT_NE(std::string::npos,
              xml.find(">\n\n  <!-- The properties DB is empty. -->\n</properties>\n"));

    ASSERT_NO_FATAL_FAILURE(load_library_model(listed_model));
    // PropDb_show_property writes to a FILE and returns a code, so the helper passes back both:
    // the text as its value and the code through result. In the calls below the code is 0 when the
    // request could be served and 1 for an index that does not exist.
    auto show = [&](bool count, PropType type, Prop_Status status, int index, int* result) {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* file = open_memstream(&buffer, &size);
        *result =
            PropDb_show_property(db(), count, PROPDB_PRINT_FMT_TABULAR, type, status, index, file);
        // open_memstream sets the buffer and its size for good when the stream is flushed or
        // closed, so the close has to come before the text is read. The buffer then belongs to the
        // caller and is freed after the copy into the string.
        std::fclose(file);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    };
    int result = -1;
    EXPECT_EQ("Current number of stored properties: 12\n",
              show(true, Prop_NoType, Prop_NoStatus, -1, &result));
    // A kind with an index prints every property of the kind.
    std::string ltl = show(false, Prop_Ltl, Prop_NoStatus, 3, &result);
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, ltl.find("005 :")) << ltl;
    EXPECT_NE(std::string::npos, ltl.find("006 :")) << ltl;
    EXPECT_EQ(std::string::npos, ltl.find("003 :")) << ltl;
    // Without a kind the index does select: 4 shows the MAX property.
    std::string one = show(false, Prop_NoType, Prop_NoStatus, 4, &result);
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, one.find("004 :MAX")) << one;
    // Twelve properties have the indices 0 to 11, so 12 is the first one past the end.
    show(false, Prop_NoType, Prop_NoStatus, 12, &result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(PROPDB_PRINT_FMT_TABULAR, PropDb_get_print_fmt(db()));
}

// "]]>" cannot stand inside a CDATA section: the formula's section is split there. A subclass's
// print slot writes such a text.
void print_cdata_end(const Prop_ptr, OStream_ptr stream) {
    // The text holds the terminator twice, once in the middle and once at the very end, where it
    // meets the terminator that the XML printer writes itself.
    OStream_printf(stream, "a]]>b]]>");
}

TEST_F(PropTest, XmlFormulaHoldingCdataEndIsSplit) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\nINVARSPEC x > 0\n"));
    // Replaces the print function of this one property object, so the XML row takes its formula
    // text from print_cdata_end and not from the stored "x > 0".
    PropDb_get_prop_at_index(db(), 0)->print = print_cdata_end;
    std::string xml = list(PROPDB_PRINT_FMT_XML);
    // Each "]]>" is cut after its two brackets: the section is closed there and a new one opened
    // that starts with ">". So "a]]>b" becomes "a]]", "]]>", "<![CDATA[" and ">b", and a parser
    // that joins the sections reads the original text again. The last "]]>" on its own line closes
    // the final section.
    EXPECT_NE(std::string::npos,
              xml.find("<formula><![CDATA[\na]]]]><![CDATA[>b]]]]><![CDATA[>\n]]>\n</formula>"))
        << xml;
}

TEST_F(PropTest, IndexStringsAndNameLookup) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(listed_model));
    // The listed properties are removed and five invariants added, so that the indices are exactly
    // 0 to 4. The "[0,4]" in the messages below depends on this number.
    PropDb_clean(db());
    for (const char* text : {"x = 0", "x = 1", "x = 2", "x = 3", "b"}) {
        // The call returns the index of the new property, or -1 when the text could not be added.
        ASSERT_NE(-1, PropDb_prop_parse_and_add(db(), st, text, Prop_Invar, nullptr)) << text;
    }
    Set_t chosen = nullptr;
    // A string of indices may mix ranges and single numbers separated by commas, and a range
    // includes both ends: "0-2,4" selects 0, 1, 2 and 4.
    EXPECT_EQ("no error",
              error_of([&] { chosen = PropDb_get_props_at_indices(db(), errors, "0-2,4"); }));
    // The indices are gathered in a std::set, so the comparison does not depend on the order in
    // which the library's set is walked.
    std::set<int> indices;
    for (Set_Iterator_t it = Set_GetFirstIter(chosen); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        indices.insert(Prop_get_index((Prop_ptr)Set_GetMember(chosen, it)));
    }
    // The returned set is released by the caller. The properties in it stay in the database, which
    // is still used below.
    Set_ReleaseSet(chosen);
    EXPECT_EQ((std::set<int>{0, 1, 2, 4}), indices);
    // Strings that are refused: a range that runs downwards, an index outside 0 to 4, and a part
    // that is no integer. "1:x" complains about "x" alone, which shows that the colon separates
    // indices as the comma does. These failures end through the error manager, so only a part of
    // the collected message is compared.
    struct Row {
        const char* text;
        const char* message;
    } rows[] = {
        {"3-1", "Range error: 3-1"},
        {"7", "Property index 7 is not valid (must be in the range [0,4])"},
        {"1:x", "Error: string \"x\" is not valid. An integer was expected.\n"},
        {"2-y", "Error: string \"y\" is not valid. An integer was expected.\n"},
    };
    for (const Row& row : rows) {
        std::string error = error_of([&] { PropDb_get_props_at_indices(db(), errors, row.text); });
        EXPECT_NE(std::string::npos, error.find(row.message)) << row.text << ": " << error;
    }

    // The lookup of a single index reports failure by returning -1 and writing a message, without
    // the error manager. "-1" is a well-formed integer and fails the range check, while "three"
    // fails earlier, as no integer at all, so the two get different messages.
    struct Lookup {
        const char* text;
        int index;
        const char* message;
    } lookups[] = {
        {"3", 3, ""},
        {"0", 0, ""},
        {"three", -1, "Error: property index \"three\" is not a valid value (must be integer).\n"},
        {"5", -1, "Error: property index \"5\" is not valid (must be in the range [0,4]).\n"},
        {"-1", -1, "Error: property index \"-1\" is not valid (must be in the range [0,4]).\n"},
    };
    for (const Lookup& l : lookups) {
        // The messages are compared whole, so text left from an earlier row must be dropped first.
        take_errors();
        EXPECT_EQ(l.index, PropDb_get_prop_index_from_string(db(), l.text)) << l.text;
        EXPECT_EQ(l.message, take_errors()) << l.text;
    }
    PropDb_clean(db());
    take_errors();
    // An empty database has its own message, given even for "0", because there is no valid range
    // to name.
    EXPECT_EQ(-1, PropDb_get_prop_index_from_string(db(), "0"));
    EXPECT_EQ("Error: there isn't any property available.\n", take_errors());
    EXPECT_EQ(PROPDB_PRINT_FMT_TABULAR, PropDb_get_print_fmt(db()));

    // The model is loaded again because the name lookup needs named properties, and the clean
    // above removed them.
    ASSERT_NO_FATAL_FAILURE(load_library_model(listed_model));
    EXPECT_EQ(6, PropDb_prop_parse_name(db(), "toggles"));
    EXPECT_EQ(-1, PropDb_prop_parse_name(db(), "absent"));
    take_errors();
    // "1 +" is not a complete expression, so it fails while the name is parsed and reports that,
    // whereas "absent" is a valid name that no property has. Both return -1.
    EXPECT_EQ(-1, PropDb_prop_parse_name(db(), "1 +"));
    EXPECT_NE(std::string::npos, take_errors().find("Parsing error: expected a property name.\n"));
    Prop_ptr stored = PropDb_get_prop_at_index(db(), 2);
    // Registration goes by the property object, not by its formula: a copy with the same contents
    // is not registered. The copy belongs to the caller, so the test destroys it.
    EXPECT_TRUE(PropDb_is_prop_registered(db(), stored));
    Prop_ptr copy = Prop_copy(stored);
    EXPECT_FALSE(PropDb_is_prop_registered(db(), copy));
    Prop_destroy(copy);
}

TEST_F(PropTest, ParseAndAddMessages) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\nIVAR i : boolean;\n"));
    // The rows build on each other. The index column counts the successful additions, so the
    // refused rows between "x = 1" at 0 and "AG x = 2" at 1 must not use up an index. Changing the
    // order of the rows changes the expected indices.
    struct Row {
        const char* text;
        PropType type;
        int index;
        const char* message;
    } rows[] = {
        {"x = 1", Prop_Invar, 0, ""},
        {"x = 1", (PropType)108, -1, "Required to parse a property of unsupported type.\n"},
        {"x = 1", Prop_NoType, -1, "Required to parse a property of unknonw type.\n"},
        {"x = 1", Prop_CompId, -1,
         "Required to parse a property of Prop_CompId. Use PropDb_prop_parse_name instead\n"},
        {"x = = 1", Prop_Ltl, -1, "Parsing error: expected an \"LTL\" expression.\n"},
        {"AG x = 2", Prop_Ctl, 1, ""},
        {"MIN [ x = 0 , x = 2 ]", Prop_Compute, 2, ""},
        {"always x < 3", Prop_Psl, 3, ""},
    };
    for (const Row& row : rows) {
        take_errors();
        EXPECT_EQ(row.index, PropDb_prop_parse_and_add(db(), st, row.text, row.type, nullptr))
            << row.text;
        std::string error = take_errors();
        EXPECT_NE(std::string::npos, error.find(row.message)) << row.text << ": " << error;
    }
    take_errors();
    // "x + 1" parses, but its value is a number and not a truth value, so the type check turns it
    // down after parsing. The size checked below is still 4, the number of rows that succeeded.
    EXPECT_EQ(-1, PropDb_prop_parse_and_add(db(), st, "x + 1", Prop_Invar, nullptr));
    std::string error = take_errors();
    EXPECT_NE(std::string::npos, error.find("ERROR: Property \"")) << error;
    // The message really holds a backspace character before the closing quote, so the expected
    // text has to contain it as well.
    EXPECT_NE(std::string::npos, error.find("\b\" is not correct or not well typed.\n")) << error;
    EXPECT_EQ(4, PropDb_get_size(db()));
    // A CTL property over an input variable ends through the error manager.
    error = error_of([&] { PropDb_prop_parse_and_add(db(), st, "AG i", Prop_Ctl, nullptr); });
    EXPECT_NE(std::string::npos, error.find("Property contains input variables:")) << error;
    // The property over the input i was refused before it was stored.
    EXPECT_EQ(4, PropDb_get_size(db()));
}

TEST_F(PropTest, KindsStatusesAndNumbers) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\n"));
    EXPECT_STREQ("SIMPWFF ", PropType_to_parsing_string(Prop_NoType));
    EXPECT_STREQ("COMPID ", PropType_to_parsing_string(Prop_CompId));
    EXPECT_STREQ("COMPWFF ", PropType_to_parsing_string(Prop_Compute));
    EXPECT_EQ(COMPUTE, PropType_to_node_type(Prop_Compute));
    EXPECT_EQ(INVARSPEC, PropType_to_node_type(Prop_Invar));

    Prop_ptr prop = partial("LTLWFF ", "G x < 3", Prop_Ltl);
    struct Check {
        PropType expected;
        int result;
        // The table covers a matching kind, a different known kind, and a value outside the
        // enumeration. The last has no name to print, so the message gives its number.
        const char* message;
    } checks[] = {
        {Prop_Ltl, 0, ""},
        {Prop_Ctl, 1, "Error: specified property type is LTL, but type CTL was expected.\n"},
        {Prop_NoType, 1, "Error: specified property type is LTL, but type NoType was expected.\n"},
        {(PropType)99, 1,
         "Error: specified property type is LTL, but a different type (99) was expected.\n"},
    };
    for (const Check& c : checks) {
        take_errors();
        EXPECT_EQ(c.result, Prop_check_type(prop, c.expected));
        EXPECT_EQ(c.message, take_errors());
    }

    struct Status {
        Prop_Status status;
        const char* text;
    } statuses[] = {{Prop_NoStatus, "NoStatus"},
                    {Prop_Unchecked, "Unchecked"},
                    {Prop_True, "True"},
                    {Prop_False, "False"},
                    {Prop_Number, "Number"}};
    for (const Status& s : statuses) {
        Prop_set_status(prop, s.status);
        EXPECT_STREQ(s.text, Prop_get_status_as_string(prop));
    }

    Prop_ptr quantity = partial("COMPWFF ", "MIN [ x = 0 , x = 3 ]", Prop_Compute);
    // Prop_get_number_as_string returns allocated text that the caller frees with MMfree, so the
    // helper copies it into a string first.
    auto number = [&]() {
        char* text = Prop_get_number_as_string(quantity);
        std::string result = text;
        MMfree(text);
        return result;
    };
    // A quantity without a result shows its status as text. Infinite and undefined are results of
    // their own with their own words, not special numbers.
    EXPECT_EQ("Unchecked", number());
    Prop_set_number_infinite(quantity);
    EXPECT_EQ("Infinite", number());
    Prop_set_number_undefined(quantity);
    EXPECT_EQ("Undefined", number());
    // The values cover zero, which must not be taken for "no result", and 2147483647, the largest
    // 32-bit int, which needs ten digits.
    for (int value : {0, 7, 2147483647}) {
        Prop_set_number(quantity, value);
        EXPECT_EQ(std::to_string(value), number());
    }
    // A Quantitative row shows the number, others the status.
    Prop_set_number(quantity, 12);
    Prop_set_index(quantity, 3);
    EXPECT_EQ(
        "003 :MIN [ x = 0 , x = 3 ]  \n  [Quantitative   12             N/A    N/A]\n",
        written([&](OStream_ptr s) { Prop_print_db(quantity, s, PROPDB_PRINT_FMT_TABULAR); }));
    // Storing a trace number is enough to change the row: N/A becomes 4, and the columns keep
    // their width.
    Prop_set_trace(quantity, 4);
    EXPECT_EQ(
        "003 :MIN [ x = 0 , x = 3 ]  \n  [Quantitative   12             4      N/A]\n",
        written([&](OStream_ptr s) { Prop_print_db(quantity, s, PROPDB_PRINT_FMT_TABULAR); }));
    // An unknown format value is refused through the error manager instead of being printed in
    // some default layout.
    EXPECT_NE("no error", error_of([&] {
                  Prop_print_db(quantity, StreamMgr_get_output_ostream(streams),
                                (PropDb_PrintFmt)2);
              }));

    // A null context is written as "Main". The returned text is allocated and is freed by the
    // caller.
    char* context = Prop_get_context_text(prop);
    EXPECT_STREQ("Main", context);
    MMfree(context);
    // Verifying a decided property changes nothing.
    Prop_set_status(prop, Prop_True);
    // x is unconstrained in this model, so "G x < 3" is false and a real run would change the
    // status and record a trace. The status that stays True and the trace that stays 0 show that
    // nothing was run.
    Prop_verify(prop);
    EXPECT_EQ(Prop_True, Prop_get_status(prop));
    EXPECT_EQ(0, Prop_get_trace(prop));
}

// A formula text of 40 characters prints whole, one of 41 as its first 40 and " [...]"; the
// name and index methods fall back to the truncated form.
TEST_F(PropTest, PrintMethods) {
    const std::string v36(36, 'v'); // "v...v = 1" prints in 40 characters
    // With " = 1" this makes 41 characters, one too many. The first 40 are the 37 letters and " =
    // ", so the cut removes just the digit.
    const std::string v37(37, 'v');
    ASSERT_NO_FATAL_FAILURE(
        load_library_model("MODULE main\nVAR x : 0..3; " + v36 + " : 0..3; " + v37 + " : 0..3;\n"));
    Prop_ptr p40 = partial("NEXTWFF ", (v36 + " = 1").c_str(), Prop_Invar);
    Prop_ptr p41 = partial("NEXTWFF ", (v37 + " = 1").c_str(), Prop_Invar);
    auto print = [&](Prop_ptr p, PropDb_PrintMethod method) {
        return written([&](OStream_ptr s) { Prop_print(p, s, method); });
    };
    EXPECT_EQ(v36 + " = 1", print(p40, PROPDB_PRINT_METHOD_TRUNCATED));
    EXPECT_EQ(v37 + " = " + " [...]", print(p41, PROPDB_PRINT_METHOD_TRUNCATED));
    EXPECT_EQ(v37 + " = " + " [...]", print(p41, PROPDB_PRINT_METHOD_NAME));
    // The formula method does not truncate, and it leaves a blank after the formula that the
    // truncated form does not have.
    EXPECT_EQ(v37 + " = 1 ", print(p41, PROPDB_PRINT_METHOD_FORMULA));
    // The name method takes the name if there is one, then the index, then the truncated formula.
    // The property is given an index first and a name second, so each step shows one level of that
    // choice: "[5] " gives way to 'named'.
    Prop_set_index(p41, 5);
    EXPECT_EQ("[5] ", print(p41, PROPDB_PRINT_METHOD_NAME));
    Prop_set_name(p41, find(DOT, nullptr, atom("named")));
    EXPECT_EQ("'named'", print(p41, PROPDB_PRINT_METHOD_NAME));
    Prop_ptr in_context = property(
        find(CONTEXT, find(DOT, nullptr, atom("m")), parse_with("NEXTWFF ", "x = 1")), Prop_Invar);
    // The context follows the formula directly. The truncated formula has no blank at its end,
    // which gives "x = 1IN m", while the full form ends in one and gives "x = 1 IN m".
    EXPECT_EQ("x = 1IN m", print(in_context, PROPDB_PRINT_METHOD_TRUNCATED));
    EXPECT_EQ("x = 1 IN m", print(in_context, PROPDB_PRINT_METHOD_FORMULA));
    char* context = Prop_get_context_text(in_context);
    EXPECT_STREQ("m", context);
    MMfree(context);
}

TEST_F(PropTest, ConvertToInvariant) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE cell\nVAR x : 0..3;\n"
                                               "MODULE main\nVAR x : 0..3; m : cell;\n"));
    node_ptr m = find(DOT, nullptr, atom("m"));
    // Of these rows, those converted have one outer AG or G over a formula with no temporal
    // operator of its own. "AG EF x < 3" and "G X x = 1" have a nested one and stay as they are,
    // and a property that is already an invariant gives null too.
    struct Row {
        const char* keyword;
        const char* text;
        PropType type;
        const char* invariant; // null: no conversion
    } rows[] = {
        {"CTLWFF ", "AG x < 3", Prop_Ctl, "x < 3"},
        {"CTLWFF ", "AF x < 3", Prop_Ctl, nullptr},
        {"CTLWFF ", "AG EF x < 3", Prop_Ctl, nullptr},
        {"LTLWFF ", "G x = 1", Prop_Ltl, "x = 1"},
        {"LTLWFF ", "G X x = 1", Prop_Ltl, nullptr},
        {"LTLWFF ", "F x = 1", Prop_Ltl, nullptr},
        {"NEXTWFF ", "x = 1", Prop_Invar, nullptr},
        {"COMPWFF ", "MIN [ x = 1 , x = 2 ]", Prop_Compute, nullptr},
    };
    for (const Row& row : rows) {
        Prop_ptr prop =
            property(find(CONTEXT, nullptr, parse_with(row.keyword, row.text)), row.type);
        Prop_ptr converted = Prop_convert_to_invar(prop);
        if (row.invariant == nullptr) {
            EXPECT_EQ(nullptr, converted) << row.text;
            continue;
        }
        ASSERT_NE(nullptr, converted) << row.text;
        EXPECT_EQ(Prop_Invar, Prop_get_type(converted));
        // The result is a new property outside the database, with index -1 and no verdict taken
        // over from the source. The caller owns it and destroys it.
        EXPECT_EQ(-1, Prop_get_index(converted));
        EXPECT_EQ(Prop_Unchecked, Prop_get_status(converted));
        EXPECT_EQ(nullptr, car(Prop_get_expr(converted))) << row.text;
        EXPECT_EQ(row.invariant, shown(cdr(Prop_get_expr(converted)))) << row.text;
        Prop_destroy(converted);
    }
    // The context has to survive the conversion: in instance m the formula speaks of the x of m,
    // and without the context it would speak of the x of main, which also exists here.
    Prop_ptr in_m = property(find(CONTEXT, m, parse_with("CTLWFF ", "AG x < 3")), Prop_Ctl);
    Prop_ptr converted = Prop_convert_to_invar(in_m);
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(m, car(Prop_get_expr(converted)));
    EXPECT_EQ("x < 3", shown(cdr(Prop_get_expr(converted))));
    Prop_destroy(converted);
    // "always x < 3" means the same as an invariant, but a PSL property is not converted, whatever
    // its formula says.
    Prop_ptr psl = Prop_create_from_string(env, "always x < 3", Prop_Psl);
    ASSERT_NE(nullptr, psl);
    EXPECT_EQ(nullptr, Prop_convert_to_invar(psl));
    Prop_destroy(psl);
}

TEST_F(PropTest, CreateFromString) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\n"));
    Prop_ptr prop = Prop_create_from_string(env, "AG x < 2", Prop_Ctl);
    ASSERT_NE(nullptr, prop);
    // A property made from text starts with index 0 and no status, unlike a converted invariant,
    // which starts with index -1 and Unchecked. It is not added to the database, so the caller
    // destroys it.
    EXPECT_EQ(0, Prop_get_index(prop));
    EXPECT_EQ(Prop_NoStatus, Prop_get_status(prop));
    EXPECT_EQ(Prop_Ctl, Prop_get_type(prop));
    Prop_destroy(prop);
    take_errors();
    EXPECT_EQ(nullptr, Prop_create_from_string(env, "AG (x", Prop_Ctl));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: expected an \"CTL\" expression.\n"));
    // A number outside the known kinds gives a message and null. Prop_NoType is treated
    // differently: it ends the program, as KindsOutsideTheTableStop checks.
    EXPECT_EQ(nullptr, Prop_create_from_string(env, "x", (PropType)120));
    EXPECT_EQ("Required to parse a property of unsupported type.\n", take_errors());
    Prop_ptr psl = Prop_create_from_string(env, "always x < 3", Prop_Psl);
    ASSERT_NE(nullptr, psl);
    EXPECT_TRUE(Prop_is_psl_ltl(psl));
    EXPECT_FALSE(Prop_is_psl_obe(psl));
    Prop_destroy(psl);
}

TEST_F(PropTest, KindsOutsideTheTableStop) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\n"));
    // EXPECT_EXIT runs its statement in a child process, so the program can end there and the test
    // goes on with its own state unchanged.
    EXPECT_EXIT(PropType_to_string(Prop_CompId), ::testing::ExitedWithCode(4), "");
    EXPECT_EXIT(Prop_create_from_string(env, "x", Prop_NoType), ::testing::ExitedWithCode(4), "");
    EXPECT_EXIT(Prop_print(partial("NEXTWFF ", "x = 1", Prop_Invar),
                           StreamMgr_get_output_ostream(streams), (PropDb_PrintMethod)7),
                ::testing::ExitedWithCode(4), "reached invalid code");
    // The same failure is seen in two ways. Here nothing catches the error, and the program ends
    // with code 1. Below, error_of catches it and the message can be read. Its range is 0 to size
    // - 1, which for an empty database reads [0..-1].
    EXPECT_EXIT(PropDb_verify_prop_at_index(db(), 0), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(std::string::npos, error_of([&] { PropDb_verify_prop_at_index(db(), 0); })
                                     .find("Property indexed by 0 not present in the database.\n"
                                           "Valid index are in the range [0..-1]\n"));
}

// The layer of the SAT-based cone grows with the index instead of overflowing.
TEST_F(PropTest, ConeLayerNames) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\n"));
    Prop_ptr prop = partial("NEXTWFF ", "x = 1", Prop_Invar);
    // The index is padded with zeros to at least three digits and never cut: 7 gives "007", 1234
    // stays as it is, and the largest int adds ten digits.
    struct Row {
        int index;
        const char* name;
    } rows[] = {{7, "determ_007"},
                {1234, "determ_1234"},
                {10000, "determ_10000"},
                {2147483647, "determ_2147483647"}};
    for (const Row& row : rows) {
        Prop_set_index(prop, row.index);
        EXPECT_EQ(row.name, prop_coi_layer_name(prop));
    }
    // The property with index 10000 gets its cone layer and gives it back.
    set_cone_of_influence(opts);
    Prop_set_index(prop, 10000);
    // Building the machine for the property's cone creates the layer named after its index.
    // Prop_destroy_coi_for_bmc removes it again, so the lookup finds it between the two calls and
    // not after them.
    ASSERT_NE(nullptr, Prop_compute_ground_be_fsm(env, prop));
    EXPECT_NE(nullptr, SymbTable_get_layer(st, "determ_10000"));
    Prop_destroy_coi_for_bmc(prop);
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, "determ_10000"));
    unset_cone_of_influence(opts);
}

TEST_F(PropTest, GroundMachines) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3; y : boolean;\n"
                                               "ASSIGN next(x) := (x + 1) mod 4;\n"));
    Prop_ptr bare = partial("NEXTWFF ", "x = 1", Prop_Invar);
    // A new property holds no symbol table and no machines. Prop_compute_ground_bdd_fsm fills them
    // in, and a second call returns the same machine instead of making another.
    EXPECT_EQ(nullptr, Prop_get_symb_table(bare));
    unset_cone_of_influence(opts);
    BddFsm_ptr ground = Prop_compute_ground_bdd_fsm(env, bare);
    ASSERT_NE(nullptr, ground);
    EXPECT_NE(model_fsm, ground) << "a copy of the model's machine";
    EXPECT_EQ(ground, Prop_compute_ground_bdd_fsm(env, bare));
    // Asking for the BDD machine also sets the symbol table and the scalar and BE machines of the
    // property.
    EXPECT_EQ(st, Prop_get_symb_table(bare));
    EXPECT_NE(nullptr, Prop_get_scalar_sexp_fsm(bare));
    EXPECT_NE(nullptr, Prop_get_be_fsm(bare));

    set_cone_of_influence(opts);
    // The two lines searched for in the log are read at verbose level 1, so the level is raised
    // before the machines are built.
    set_verbose_level(opts, 1);
    // A new property is needed here, because the one above already holds machines made without the
    // cone of influence.
    Prop_ptr coned = partial("NEXTWFF ", "x = 1", Prop_Invar);
    std::string first = logged([&] { Prop_compute_ground_bdd_fsm(env, coned); });
    EXPECT_NE(std::string::npos, first.find("Using cone of influence\n")) << first;
    BddFsm_ptr built = Prop_get_bdd_fsm(coned);
    std::string second = logged([&] { Prop_compute_ground_bdd_fsm(env, coned); });
    EXPECT_NE(std::string::npos, second.find("Using previously built model for COI...\n"))
        << second;
    EXPECT_EQ(built, Prop_get_bdd_fsm(coned));
    // x depends on itself alone and no constraint mentions y, so the cone of "x = 1" holds x and
    // leaves y out.
    EXPECT_TRUE(Set_IsMember(Prop_get_cone(coned), find(DOT, nullptr, atom("x"))));
    EXPECT_FALSE(Set_IsMember(Prop_get_cone(coned), find(DOT, nullptr, atom("y"))));
    // Copies share the cone.
    Prop_ptr copy = Prop_copy(coned);
    // The two properties point to one cone set, but the copy has a BDD machine of its own.
    EXPECT_EQ(Prop_get_cone(coned), Prop_get_cone(copy));
    EXPECT_NE(Prop_get_bdd_fsm(coned), Prop_get_bdd_fsm(copy));
    Prop_destroy(copy);
    set_verbose_level(opts, 0);
    unset_cone_of_influence(opts);
}

// A model whose property does not type-check is not flattened, and the library keeps no trace of
// it.
TEST_F(PropTest, FlatteningUndoesAModelWhosePropertyFails) {
    ASSERT_NO_FATAL_FAILURE(load_library_model("MODULE main\nVAR x : 0..3;\n"));
    // The steps of load_library_model are done by hand, because the flattening is expected to fail
    // here. The machines and encodings are released before reset takes down what they were built
    // on.
    release_library_model();
    model_fsm = nullptr;
    reset();
    EntryPoints_set_yylineno(0);
    // "G y + 1" adds a number to a boolean and fails the type check. "INVARSPEC y" is well typed,
    // so the empty database checked below shows that a good property of a failed model does not
    // stay either.
    ASSERT_TRUE(read_model("MODULE main\nVAR y : boolean;\n"
                           "INVARSPEC y\n"
                           "LTLSPEC G y + 1\n"));
    take_errors();
    EXPECT_EQ(1, CompileFlatten_flatten_smv(env, true, false));
    std::string error = take_errors();
    EXPECT_NE(std::string::npos, error.find("is not correct or not well typed")) << error;
    // The undo covers everything that was set up on the way: the model layer, the flat hierarchy,
    // the properties and the declared symbols. The mark that a model has been read is cleared too,
    // so a new attempt starts with reading.
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, "model"));
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_FLAT_HIERARCHY));
    EXPECT_EQ(0, PropDb_get_size(db()));
    EXPECT_FALSE(SymbTable_is_symbol_declared(st, find(DOT, nullptr, atom("y"))));
    EXPECT_EQ(0, cmp_struct_get_read_model(cmps));
}

// Verification in cone order, grouping by cone, and the cones against a closure of the
// dependencies computed here.
class PropConeTest : public PropEnv {
public:
    // The variables the expression reads, with DEFINEs expanded.
    std::set<node_ptr> reads(node_ptr e) {
        std::set<node_ptr> result;
        collect(Compile_FlattenSexpExpandDefine(st, e, nullptr), &result);
        return result;
    }
    // Walks the expression and stops at each variable it finds, so the parts of a name like m.x
    // are not searched as expressions of their own.
    void collect(node_ptr e, std::set<node_ptr>* out) {
        if (e == nullptr) {
            return;
        }
        int type = node_get_type(e);
        if (type == DOT || type == ATOM || type == ARRAY) {
            if (SymbTable_is_symbol_var(st, e)) {
                out->insert(e);
                return;
            }
            // An ATOM or DOT that is no variable, such as a symbolic constant, adds nothing. An
            // ARRAY that is no variable as a whole goes on to the calls below, which search its
            // base and its index.
            if (type != ARRAY) {
                return;
            }
        }
        // Constants end the walk here, so the value kept in a number node is not followed as if it
        // were a child.
        if (type == NUMBER || type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD ||
            type == TRUE || type == FALSE) {
            return;
        }
        collect(car(e), out);
        collect(cdr(e), out);
    }
    // The closure: a variable's cone holds what its init, next and the constraints that mention
    // it read.
    std::set<node_ptr> closure(std::set<node_ptr> start) {
        // An edge says that if one variable of the first set is in the cone, all of the second
        // are. A constraint ties its variables to each other, so both sets are equal. An
        // assignment works one way: the assigned variable pulls in what it reads, not the reverse.
        std::vector<std::pair<std::set<node_ptr>, std::set<node_ptr>>> edges;
        auto add_constraints = [&](node_ptr list) {
            std::vector<node_ptr> parts;
            conjuncts(list, &parts);
            for (node_ptr c : parts) {
                std::set<node_ptr> vars = reads(c);
                edges.push_back({vars, vars});
            }
        };
        add_constraints(FlatHierarchy_get_init(hierarchy));
        add_constraints(FlatHierarchy_get_invar(hierarchy));
        add_constraints(FlatHierarchy_get_trans(hierarchy));
        for (node_ptr var : model_vars(false)) {
            for (int kind : {SMALLINIT, NEXT}) {
                node_ptr assigned = FlatHierarchy_lookup_assign(hierarchy, find(kind, var));
                if (assigned != nullptr) {
                    edges.push_back({{var}, reads(assigned)});
                }
            }
            // The bare variable is the key of an assignment that holds in every state, while
            // SMALLINIT and NEXT nodes are the keys of the other two kinds.
            node_ptr invar_assign = FlatHierarchy_lookup_assign(hierarchy, var);
            if (invar_assign != nullptr) {
                edges.push_back({{var}, reads(invar_assign)});
            }
        }
        // Repeats until a full pass adds nothing. One pass is not enough, because an edge early in
        // the list may be triggered by a variable that a later edge adds. The loop ends because
        // the set only grows and the edges name finitely many variables.
        bool grown = true;
        while (grown) {
            grown = false;
            for (const auto& edge : edges) {
                bool touches = false;
                for (node_ptr v : edge.first) {
                    touches = touches || start.count(v) != 0;
                }
                if (!touches) {
                    continue;
                }
                for (node_ptr v : edge.second) {
                    // The insertion stands before the "||" on purpose: written the other way
                    // round, it would be skipped once grown is true, and variables would be lost
                    // in that pass.
                    grown = start.insert(v).second || grown;
                }
            }
        }
        return start;
    }
    static std::set<node_ptr> members(Set_t set) {
        std::set<node_ptr> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.insert(Set_GetMember(set, it));
        }
        return result;
    }
};

// The assignments make a depend on b, and b on c and i. d and e go together, and f depends on
// itself. TRANS ties g to e and INVAR ties c to d, so c, d, e and g are in every cone. The cone
// sizes of the six invariants, in index order, are 7, 4, 8, 5, 4 and 7.
const char* const cone_model = "MODULE main\n"
                               "VAR a : 0..3; b : boolean; c : boolean; d : 0..2; e : boolean;\n"
                               "    f : boolean; g : 0..3;\n"
                               "IVAR i : boolean;\n"
                               "DEFINE ab := a = 1 & b;\n"
                               "ASSIGN next(a) := b ? (a + 1) mod 4 : a;\n"
                               "  next(b) := c xor i;\n"
                               "  init(d) := 0; next(d) := e ? 1 : d;\n"
                               "  next(f) := !f;\n"
                               "TRANS next(g) = g | e\n"
                               "INVAR c -> d < 2\n"
                               "INVARSPEC a < 3\n"
                               "INVARSPEC d < 2\n"
                               "INVARSPEC ab | f\n"
                               "INVARSPEC f\n"
                               "INVARSPEC g = 1\n"
                               "INVARSPEC a = 0 | b\n";

TEST_F(PropConeTest, ConesEqualTheDependencyClosure) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(cone_model));
    ASSERT_EQ(6, PropDb_get_size(db()));
    for (int k = 0; k < PropDb_get_size(db()); ++k) {
        Prop_ptr prop = PropDb_get_prop_at_index(db(), k);
        // The cone computed by the library is compared with the closure built above from the flat
        // hierarchy alone. The returned set is released by the caller after the comparison.
        Set_t cone = Prop_compute_cone(prop, hierarchy, st);
        // The constraints can remove states and transitions of the whole model: their variables
        // are in every cone.
        std::set<node_ptr> start = reads(oracle_formula(prop));
        for (node_ptr member :
             {FlatHierarchy_get_init(hierarchy), FlatHierarchy_get_invar(hierarchy),
              FlatHierarchy_get_trans(hierarchy)}) {
            std::set<node_ptr> vars = reads(member);
            start.insert(vars.begin(), vars.end());
        }
        EXPECT_EQ(closure(start), members(cone)) << k;
        Set_ReleaseSet(cone);
    }
}

TEST_F(PropConeTest, OrderingAndGrouping) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(cone_model));
    lsList ordered = PropDb_get_ordered_properties(db(), hierarchy);
    std::vector<std::pair<int, int>> sizes; // (cone size, index)
    lsGeneric item;
    while (lsDelBegin(ordered, &item) == LS_OK) {
        auto pair = (Pair_ptr)item;
        auto cone = (Set_t)Pair_get_second(pair);
        // The index is stored beside the size so that sorting the pairs also orders properties
        // whose cones are equally large.
        sizes.push_back(
            {Set_GiveCardinality(cone), Prop_get_index((Prop_ptr)Pair_get_first(pair))});
        // The list, the pairs and the cones belong to the caller, while the properties still
        // belong to the database and are not destroyed.
        Set_ReleaseSet(cone);
        Pair_destroy(pair);
    }
    lsDestroy(ordered, nullptr);
    ASSERT_EQ(6u, sizes.size());
    // Pairs compare by size first and then by index, so this checks both at once. The expected
    // sequence is (4,1), (4,4), (5,3), (7,0), (7,5), (8,2).
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << "ascending, equal sizes in order";

    lsList groups = PropDb_get_coi_grouped_properties(db(), hierarchy);
    std::vector<std::set<int>> grouped;
    while (lsDelBegin(groups, &item) == LS_OK) {
        // These pairs are the other way round from those of the ordered list: the cone comes first
        // and the set of its properties second. Both sets are released along with the pair.
        auto group = (Pair_ptr)item;
        std::set<int> indices;
        Set_t props = (Set_t)Pair_get_second(group);
        for (Set_Iterator_t it = Set_GetFirstIter(props); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            indices.insert(Prop_get_index((Prop_ptr)Set_GetMember(props, it)));
        }
        grouped.push_back(indices);
        Set_ReleaseSet((Set_t)Pair_get_first(group));
        Set_ReleaseSet(props);
        Pair_destroy(group);
    }
    lsDestroy(groups, nullptr);
    // "a < 3" and "a = 0 | b" reach a, b, c, i and through INVAR d and e.
    std::set<std::set<int>> expected_groups;
    // The groups are compared as a set of sets, so the test does not depend on the order in which
    // they are listed.
    for (const auto& g : grouped) {
        expected_groups.insert(g);
    }
    EXPECT_EQ(1u, expected_groups.count({0, 5})) << "equal cones form one group";
    EXPECT_EQ(1u, expected_groups.count({3})) << "f alone";

    // The ordered verification visits the properties in cone order.
    set_use_coi_size_sorting(opts);
    // With sorting by cone size switched on, the list has to follow the sizes found above, which
    // gives 1, 4, 3, 0, 5, 2 instead of plain index order. It holds the properties themselves, so
    // only the list is destroyed.
    lsList prepared = PropDb_prepare_prop_list(db(), Prop_Invar);
    std::vector<int> order;
    while (lsDelBegin(prepared, &item) == LS_OK) {
        order.push_back(Prop_get_index((Prop_ptr)item));
    }
    lsDestroy(prepared, nullptr);
    std::vector<int> by_size;
    for (const auto& s : sizes) {
        by_size.push_back(s.second);
    }
    EXPECT_EQ(by_size, order);
    unset_use_coi_size_sorting(opts);
}

} // namespace

namespace {

class PropRewriterTest : public PropEnv {
public:
    // A keyword of the expression parser, or none for a PSL text.
    Prop_ptr stored(const char* keyword, const char* text, PropType type) {
        Prop_ptr prop = nullptr;
        if (keyword == nullptr) {
            prop = Prop_create_from_string(env, text, type);
            props.push_back(prop);
        } else {
            prop = property(find(CONTEXT, nullptr, parse_with(keyword, text)), type);
        }
        // Any index other than -1 will do. The test uses it to tell the source from the unindexed
        // copy that the rewriter returns when nothing had to be rewritten.
        Prop_set_index(prop, 4);
        return prop;
    }
    // Counts the layers of active rewrites. The layer of Boolean variables made for such a layer
    // has the same name with "_bool" at its end and is left out, so one rewrite counts as one.
    int temp_layers() {
        int count = 0;
        NodeList_ptr layers = SymbTable_get_layers(st);
        for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            std::string name = SymbLayer_get_name((SymbLayer_ptr)NodeList_get_elem_at(layers, it));
            // The size is checked first, because size() - 5 is unsigned and would wrap around for
            // a shorter name.
            bool bits = name.size() > 5 && name.compare(name.size() - 5, 5, "_bool") == 0;
            // rfind with position 0 tests for a prefix: it can match at the start of the name and
            // nowhere else.
            count += name.rfind("__TempLayer_", 0) == 0 && !bits ? 1 : 0;
        }
        return count;
    }
};

// x moves on only when the input i is true, and it can reach 3. So "i -> x < 3" fails at x = 3
// with i true, which gives the rewritten properties a real verdict to carry back.
const char* const rewritten_model = "MODULE main\nVAR x : 0..3;\nIVAR i : boolean;\n"
                                    "ASSIGN init(x) := 0; next(x) := i ? (x + 1) mod 4 : x;\n";

TEST_F(PropRewriterTest, OnlyInvariantsAndLinearTimePropertiesAreRewritten) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(rewritten_model));
    // With expected kind 0, an invariant or a linear formula is rewritten when its condition
    // depends on the input i. With 1, even the plain "x < 3" is. The CTL and COMPUTE rows are left
    // alone with kind 1 as well.
    struct Row {
        const char* keyword;
        const char* text;
        PropType type;
        int expected_kind;
        bool rewritten;
    } rows[] = {
        {"CTLWFF ", "AG x < 3", Prop_Ctl, 1, false},
        {"COMPWFF ", "MIN [ x = 0 , x = 3 ]", Prop_Compute, 1, false},
        {"NEXTWFF ", "x < 3", Prop_Invar, 0, false},
        {"NEXTWFF ", "x < 3", Prop_Invar, 1, true},
        {"NEXTWFF ", "i -> x < 3", Prop_Invar, 0, true},
        // Its value depends on no input: a condition on the states.
        {"NEXTWFF ", "(i & !i) | x < 3", Prop_Invar, 0, false},
        {"LTLWFF ", "G (i -> x < 3)", Prop_Ltl, 0, true},
        // PSL in the LTL fragment is rewritten as its LTL form; branching PSL is not.
        {nullptr, "always (i -> next! (x < 3))", Prop_Psl, 0, true},
        {nullptr, "always (x < 3)", Prop_Psl, 0, false},
        {nullptr, "AG (x < 3)", Prop_Psl, 0, false},
    };
    for (const Row& row : rows) {
        Prop_ptr source = stored(row.keyword, row.text, row.type);
        Prop_Rewriter_ptr rewriter =
            Prop_Rewriter_create(env, source, 1, row.expected_kind, PROP_REWRITER_BDD_FSM, bdd_enc);
        EXPECT_EQ(source, Prop_Rewriter_get_original_property(rewriter));
        Prop_ptr rewritten = Prop_Rewriter_rewrite(rewriter);
        // A temporary layer exists exactly when the property was rewritten, and it lasts until the
        // rewriter is destroyed.
        EXPECT_EQ(row.rewritten ? 1 : 0, temp_layers()) << row.text;
        if (row.rewritten) {
            EXPECT_NE(Prop_get_expr(source), Prop_get_expr(rewritten)) << row.text;
            EXPECT_NE(nullptr, Prop_get_bdd_fsm(rewritten)) << row.text;
        } else {
            EXPECT_EQ(Prop_get_expr(source), Prop_get_expr(rewritten)) << row.text;
            // When nothing had to be changed, the result keeps the expression but is a property of
            // its own, with index -1 where the source has 4.
            EXPECT_EQ(-1, Prop_get_index(rewritten)) << row.text;
        }
        // The order matters: the rewritten property is verified, its status and trace are carried
        // over to the source, and only then is the rewriter destroyed. Destroying it before the
        // update ends the program, as the last test shows.
        Prop_verify(rewritten);
        Prop_Rewriter_update_original_property(rewriter);
        EXPECT_EQ(Prop_get_status(rewritten), Prop_get_status(source)) << row.text;
        EXPECT_EQ(Prop_get_trace(rewritten), Prop_get_trace(source)) << row.text;
        Prop_Rewriter_destroy(rewriter);
        // Destroying the rewriter removes its layers, so the next row starts without any. The
        // Boolean companion layer, which temp_layers does not count, is checked by name.
        EXPECT_EQ(0, temp_layers()) << row.text;
        EXPECT_EQ(nullptr, SymbTable_get_layer(st, "__TempLayer_0_bool"));
    }
}

// At verbose level 5 the rewrite writes the flat machine of its monitors, restricted to its own
// layer, to the logger.
TEST_F(PropRewriterTest, VerboseDumpWritesTheMonitorLayer) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(rewritten_model));
    Prop_ptr source = stored("NEXTWFF ", "i -> x < 3", Prop_Invar);
    Prop_Rewriter_ptr rewriter =
        Prop_Rewriter_create(env, source, 1, 0, PROP_REWRITER_BDD_FSM, bdd_enc);
    // The level is raised for the rewrite alone, so the log holds the dump of this step and not
    // the output of creating or updating.
    set_verbose_level(opts, 5);
    std::string log = logged([&] { Prop_Rewriter_rewrite(rewriter); });
    set_verbose_level(opts, 0);
    std::smatch match;
    // The number in the layer name is matched by pattern and read from the log, because the checks
    // below need the actual name.
    ASSERT_TRUE(
        std::regex_search(log, match, std::regex("-- Dumped layers are: (__TempLayer_[0-9]+) \n")))
        << log;
    std::string layer = match[1];
    EXPECT_NE(std::string::npos, log.find("\nMODULE main\n")) << log;
    EXPECT_NE(std::string::npos, log.find("-- State variables from layer '" + layer + "'\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("__WFF_MONITOR_")) << log;
    // The model's own layer is not part of the dump, so neither its section nor the declaration of
    // x appears, although the monitor's formula reads x.
    EXPECT_EQ(std::string::npos, log.find("from layer 'model'")) << log;
    EXPECT_EQ(std::string::npos, log.find("x : 0..3;")) << log;
    // The update is needed before the destruction even though the rewritten property was not
    // verified.
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
}

TEST_F(PropRewriterTest, VisibleMonitorsAndDestructionWithoutUpdate) {
    ASSERT_NO_FATAL_FAILURE(load_library_model(rewritten_model));
    Prop_ptr source = stored("NEXTWFF ", "i -> x < 3", Prop_Invar);
    Prop_Rewriter_ptr rewriter =
        Prop_Rewriter_create(env, source, 1, 0, PROP_REWRITER_BDD_FSM, bdd_enc);
    // This is asked for before the rewrite, which creates the layer of the monitors. That layer
    // then belongs to the class "Model Class".
    Prop_Rewriter_make_monitor_vars_visible(rewriter);
    Prop_Rewriter_rewrite(rewriter);
    // Starts as false, so the test also fails if no temporary layer is found at all.
    bool visible = false;
    NodeList_ptr layers = SymbTable_get_layers(st);
    for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        const char* name = SymbLayer_get_name((SymbLayer_ptr)NodeList_get_elem_at(layers, it));
        std::string text = name;
        if (text.rfind("__TempLayer_", 0) == 0 && text.find("_bool") == std::string::npos) {
            visible = SymbTable_is_layer_in_class(st, name, "Model Class");
        }
    }
    EXPECT_TRUE(visible);
    // The forbidden destruction happens in the child process. The rewriter of this process is
    // untouched by it and is then updated and destroyed in the required order.
    EXPECT_EXIT(Prop_Rewriter_destroy(rewriter), ::testing::ExitedWithCode(4),
                "reached invalid code");
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
}

} // namespace
