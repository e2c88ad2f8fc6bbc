/*
 * Checks the types, declarations and definitions made through the API object of the ApiEnv
 * fixture: their predicates, sizes, texts and equality, and who owns which part. Factory calls
 * return raw pointers that the tests wrap in unique_ptr, so the caller frees what it asked for.
 * Several tests delete an object or an argument and then read the clone or the result, which fails
 * if state was borrowed from the deleted one. The last test sends a name that does not parse
 * through the error manager in three parser modes.
 */
#include "expression_api/declaration.h"
#include "expression_api/type.h"

#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/utils/error_mgr.h"
#include "tests/expression_api/api_env.h"

#include <sstream>

namespace {

using brannoc::Declaration;
using brannoc::Definition;
using brannoc::Expression;
using brannoc::Type;
using brannoc::UIFDeclaration;

using TypePtr = std::unique_ptr<Type>;

class TypeTest : public ApiEnv {};

TEST_F(TypeTest, PredicatesWidthsAndSizes) {
    // Each row owns its type through a unique_ptr and so cannot be copied. That is why the rows
    // sit in a plain array: a vector filled from an initializer list would have to copy them.
    struct Case {
        const char* label;
        TypePtr type;
        bool boolean, integer, real, enumeration, range, signed_word, unsigned_word;
        // Expected to be -1 for the types that are not words.
        int width;
        int size; // -1: not asked (fatal for integers and reals)
    };
    // The sizes match the bits needed to tell the values apart: 1..3 has three values and takes 2,
    // 5..5 has a single value but still takes 1, three enumeration literals take 2, and a word
    // takes its width.
    Case cases[] = {
        {"boolean", TypePtr(Type::new_boolean_type(*api)), true, false, false, false, false, false,
         false, -1, 1},
        {"integer", TypePtr(Type::new_integer_type(*api)), false, true, false, false, false, false,
         false, -1, -1},
        {"real", TypePtr(Type::new_real_type(*api)), false, false, true, false, false, false, false,
         -1, -1},
        {"range 1..3", TypePtr(Type::new_range_type(*api, 1, 3)), false, false, false, false, true,
         false, false, -1, 2},
        {"range 5..5", TypePtr(Type::new_range_type(*api, 5, 5)), false, false, false, false, true,
         false, false, -1, 1},
        {"enumeration", TypePtr(Type::new_enumeration_type(*api, {"red", "green", "blue"})), false,
         false, false, true, false, false, false, -1, 2},
        {"unsigned word 8", TypePtr(Type::new_unsigned_word_type(*api, 8)), false, false, false,
         false, false, false, true, 8, 8},
        {"signed word 5", TypePtr(Type::new_signed_word_type(*api, 5)), false, false, false, false,
         false, true, false, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.type->is_boolean(), c.boolean);
        EXPECT_EQ(c.type->is_integer(), c.integer);
        EXPECT_EQ(c.type->is_real(), c.real);
        EXPECT_EQ(c.type->is_enumeration(), c.enumeration);
        EXPECT_EQ(c.type->is_range(), c.range);
        EXPECT_EQ(c.type->is_signed_word(), c.signed_word);
        EXPECT_EQ(c.type->is_unsigned_word(), c.unsigned_word);
        EXPECT_FALSE(c.type->is_error());
        EXPECT_EQ(c.type->get_word_width(), c.width);
        if (c.size >= 0) {
            EXPECT_EQ(c.type->calculate_type_size(), c.size);
        }
        // The clone is a separate object, so equality and text are compared by content and not by
        // address.
        TypePtr copy(c.type->clone());
        EXPECT_TRUE(copy->equals(*c.type));
        EXPECT_EQ(copy->to_string(), c.type->to_string());
        std::ostringstream printed;
        printed << *c.type;
        EXPECT_EQ(printed.str(), c.type->to_string());
    }
}

TEST_F(TypeTest, Equality) {
    TypePtr integer(Type::new_integer_type(*api));
    TypePtr other_integer(Type::new_integer_type(*api));
    TypePtr signed_word(Type::new_signed_word_type(*api, 8));
    TypePtr unsigned_word(Type::new_unsigned_word_type(*api, 8));
    TypePtr wider(Type::new_unsigned_word_type(*api, 9));
    EXPECT_TRUE(integer->equals(*integer));
    EXPECT_TRUE(integer->equals(*other_integer));
    // Either difference alone makes two word types unequal: first the sign at equal width, then
    // the width at equal sign.
    EXPECT_FALSE(signed_word->equals(*unsigned_word));
    EXPECT_FALSE(unsigned_word->equals(*wider));
    EXPECT_FALSE(integer->equals(*unsigned_word));
    EXPECT_EQ(unsigned_word->to_string(), "unsigned word[8]");
    EXPECT_EQ(TypePtr(Type::new_boolean_type(*api))->to_string(), "boolean");
}

TEST_F(TypeTest, DeclarationsOwnTheirParts) {
    TypePtr boolean(Type::new_boolean_type(*api));
    std::unique_ptr<Declaration> declared(api->declare_variable("p", *boolean));
    EXPECT_EQ(declared->name(), "p");
    EXPECT_TRUE(declared->type()->is_boolean());
    // The second call returns the same pointer, so the declaration holds this expression and
    // callers only borrow it. It must not be used once the declaration is reset below.
    const Expression* identifier = declared->identifier_expression();
    EXPECT_EQ(declared->identifier_expression(), identifier);
    EXPECT_EQ(identifier->to_string(), "p");
    std::unique_ptr<Declaration> copy(declared->clone());
    declared.reset();
    EXPECT_EQ(copy->identifier_expression()->to_string(), "p");
    // Looking the name up gives an object of its own for the caller to free, and it still works
    // after the object returned by declare_variable is gone.
    std::unique_ptr<Declaration> stored(api->declaration("p"));
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored.get(), copy.get());
    EXPECT_TRUE(stored->type()->is_boolean());

    TypePtr integer(Type::new_integer_type(*api));
    std::vector<Type*> arguments{boolean.get(), integer.get()};
    std::unique_ptr<Declaration> function(api->declare_uif("f", *integer, arguments));
    // declare_uif answers through the base class pointer. The static_cast is unchecked and rests
    // on the object really being a function declaration.
    UIFDeclaration& uif = static_cast<UIFDeclaration&>(*function);
    EXPECT_EQ(uif.arity(), 2u);
    // A null argument type is ignored, so the arity stays at 2.
    uif.add_argument_type(nullptr);
    EXPECT_EQ(uif.arity(), 2u);
    EXPECT_TRUE((*uif.arg_type_begin())->is_boolean());
    EXPECT_TRUE(uif.type()->is_integer());
    std::unique_ptr<Declaration> function_copy(function->clone());
    function.reset();
    EXPECT_EQ(static_cast<UIFDeclaration&>(*function_copy).arity(), 2u);
}

TEST_F(TypeTest, DefinitionsKeepTheirOwnExpression) {
    declare_boolean("a");
    declare_boolean("b");
    std::unique_ptr<Expression> body = handle(find(AND, var("a"), var("b")));
    std::unique_ptr<Definition> defined(api->declare_definition("both", *body));
    // The expression passed in is deleted before the definition is read, so the definition must
    // not depend on the caller's object.
    body.reset();
    EXPECT_EQ(defined->expression()->to_string(), "(a & b)");
    EXPECT_EQ(defined->identifier_expression()->to_string(), "both");
    std::unique_ptr<Definition> copy(defined->clone());
    defined.reset();
    EXPECT_EQ(copy->expression()->to_string(), "(a & b)");
}

// A name that does not parse is reported through the error manager and nothing is declared
// under it: in batch mode the parser raises the syntax error itself; otherwise the parser only
// answers a failure and the declaration reports an internal error naming the text.
TEST_F(TypeTest, AnUnparsableNameIsReportedNotRead) {
    struct Case {
        const char* label;
        bool batch;
        bool lax;
        const char* message;
    };
    const Case cases[] = {
        {"batch", true, false, "syntax error"},
        {"interactive", false, false, "cannot parse the declared name \"a b ;\""},
        {"lax", false, true, "cannot parse the declared name \"a b ;\""},
    };
    TypePtr boolean(Type::new_boolean_type(*api));
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.batch) {
            set_batch(opts);
        } else {
            unset_batch(opts);
        }
        OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, c.lax);
        // The error text grows from row to row, and two rows expect the same message. Searching
        // only what was added after this point keeps an earlier report from satisfying a later
        // row.
        size_t written = errors_text().size();
        bool thrown = false;
        // Opens a level in the error manager for the declaration below; it is cancelled here only
        // when the call returns normally.
        ErrorMgr_new_long_jmp(errors);
        try {
            // If the name were accepted after all, the delete frees the declaration and the unset
            // flag makes the check below fail.
            delete api->declare_variable("a b ;", *boolean);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        std::string report = errors_text().substr(written);
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        // A refused name must leave no trace: the lookup answers null and the map stays empty,
        // which holds in later rows too because this test declares nothing else.
        EXPECT_EQ(api->declaration("a b ;"), nullptr);
        EXPECT_TRUE(api->declarations_map().empty());
    }
}

} // namespace
