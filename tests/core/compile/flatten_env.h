#ifndef TESTS_CORE_COMPILE_FLATTEN_ENV_H
#define TESTS_CORE_COMPILE_FLATTEN_ENV_H

// The library with a layer to declare a model into by hand, expressions read from text, and
// helpers that flatten, evaluate and catch the errors the library reports.

#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/output_stream.h"
#include "core/wff/expr_mgr.h"
#include "tests/core/compile/compile_env.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

class FlattenEnv : public CompileEnv {
protected:
    void SetUp() override {
        CompileEnv::SetUp();
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    }

public:
    // Types.
    SymbType_ptr boolean() { return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr); }
    SymbType_ptr integer() { return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr); }
    SymbType_ptr word(int width, bool is_signed = false) {
        return SymbType_create(env, is_signed ? SYMB_TYPE_SIGNED_WORD : SYMB_TYPE_UNSIGNED_WORD,
                               num(width));
    }
    // The enumeration of the numbers low .. high.
    SymbType_ptr range(int low, int high) {
        node_ptr values = nullptr;
        for (int v = high; v >= low; --v) {
            values = NodeMgr_cons(nodes, num(v), values);
        }
        return SymbType_create(env, SYMB_TYPE_ENUM, values);
    }

    // Names: "m1.x" is DOT(DOT(null, m1), x); "a[2]" and "m1.a[2]" are element names.
    node_ptr qname(const std::string& path) {
        size_t bracket = path.find('[');
        if (bracket != std::string::npos) {
            int index = std::stoi(path.substr(bracket + 1));
            return find(ARRAY, qname(path.substr(0, bracket)), num(index));
        }
        node_ptr result = nullptr;
        size_t start = 0;
        while (true) {
            size_t dot = path.find('.', start);
            result = find(DOT, result, atom(path.substr(start, dot - start).c_str()));
            if (dot == std::string::npos) {
                return result;
            }
            start = dot + 1;
        }
    }
    node_ptr context(const std::string& path) { return path.empty() ? nullptr : qname(path); }

    // Declarations.
    void state_var(const std::string& var, SymbType_ptr type) {
        SymbLayer_declare_state_var(layer, qname(var), type);
    }
    void input_var(const std::string& var, SymbType_ptr type) {
        SymbLayer_declare_input_var(layer, qname(var), type);
    }
    void frozen_var(const std::string& var, SymbType_ptr type) {
        SymbLayer_declare_frozen_var(layer, qname(var), type);
    }
    // A state array low .. high of elements of the given type (made anew for each element).
    void state_array(const std::string& var, std::function<SymbType_ptr()> element, int low,
                     int high) {
        SymbLayer_declare_variable_array(layer, qname(var),
                                         SymbType_create_array(element(), low, high));
        for (long long i = low; i <= high; ++i) {
            SymbLayer_declare_state_var(layer, find(ARRAY, qname(var), num((int)i)), element());
        }
    }
    // DEFINE name := body, written in the module instance ctx.
    void define(const std::string& name_text, const std::string& ctx, const std::string& body) {
        SymbLayer_declare_define(layer, qname(name_text), context(ctx), parse(body));
    }
    void define_node(const std::string& name_text, const std::string& ctx, node_ptr body) {
        SymbLayer_declare_define(layer, qname(name_text), context(ctx), body);
    }
    // An array DEFINE with its element DEFINEs d[0], d[1], ...
    void array_define(const std::string& name_text, const std::string& ctx,
                      std::initializer_list<const char*> elements) {
        node_ptr list = nullptr;
        std::vector<node_ptr> bodies;
        for (const char* element : elements) {
            bodies.push_back(parse(element));
        }
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
            list = NodeMgr_cons(nodes, *it, list);
        }
        SymbLayer_declare_array_define(layer, qname(name_text), context(ctx),
                                       NodeMgr_new_node(nodes, ARRAY_DEF, list, nullptr));
        int i = 0;
        for (node_ptr body : bodies) {
            SymbLayer_declare_define(layer, find(ARRAY, qname(name_text), num(i++)), context(ctx),
                                     body);
        }
    }
    // The formal parameter of an instance, bound to an actual written in ctx.
    void parameter(const std::string& formal, const std::string& ctx, const std::string& actual) {
        SymbLayer_declare_parameter(layer, qname(formal), context(ctx), parse(actual));
    }
    void constant(const char* text) { SymbLayer_declare_constant(layer, atom(text)); }

    // An expression read from text (next() allowed), as the parser gives it.
    node_ptr parse(const std::string& text) {
        node_ptr tree = nullptr;
        int status = 1;
        std::string error =
            error_of([&] { status = Parser_ReadNextExprFromString(env, text.c_str(), &tree); });
        EXPECT_EQ(0, status) << text << ": " << error;
        if (status != 0 || tree == nullptr) {
            return nullptr;
        }
        return cdr(car(tree));
    }

    // Reads a whole model from text as the parser's model; false (with a test failure) when it
    // does not parse.
    bool read_model(const std::string& text) {
        char path[] = "/tmp/flatten_env_model_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        close(fd);
        int status = 1;
        std::string error = error_of([&] { status = Parser_ReadSMVFromFile(env, path); });
        unlink(path);
        EXPECT_EQ(0, status) << text << "\n" << error;
        return status == 0;
    }

    // A formula read from text after a start keyword ("CTLWFF ", "LTLWFF ", ...).
    node_ptr parse_with(const char* keyword, const std::string& text) {
        const char* argv[2] = {nullptr, text.c_str()};
        node_ptr tree = nullptr;
        int status = 1;
        std::string error = error_of(
            [&] { status = Parser_ReadCmdFromString(env, 2, argv, keyword, ";\n", &tree); });
        EXPECT_EQ(0, status) << text << ": " << error;
        return status == 0 && tree != nullptr ? cdr(car(tree)) : nullptr;
    }
    node_ptr parse_ctl(const std::string& text) { return parse_with("CTLWFF ", text); }
    node_ptr parse_ltl(const std::string& text) { return parse_with("LTLWFF ", text); }

    node_ptr flat(const std::string& text, const std::string& ctx = "") {
        return Compile_FlattenSexp(st, parse(text), context(ctx));
    }
    node_ptr expanded(const std::string& text, const std::string& ctx = "") {
        return Compile_FlattenSexpExpandDefine(st, parse(text), context(ctx));
    }
    // The printed expression on one line.
    std::string shown(node_ptr expr) {
        std::string printed = text(expr);
        for (char& c : printed) {
            if (c == '\n') {
                c = ' ';
            }
        }
        return printed;
    }

    // What the library reported when the action raised an error; "no error" when it did not.
    std::string error_of(const std::function<void()>& action) {
        take_errors();
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            return take_errors();
        }
        return "no error";
    }

    // What the library logged while the action ran.
    std::string logged(const std::function<void()>& action) {
        test_support::CapturedFile file;
        Logger_ptr logger = Logger_create(file.get());
        auto saved = (Logger_ptr)BrannocEnv_set_or_replace_value(env, ENV_LOGGER, logger);
        action();
        BrannocEnv_set_or_replace_value(env, ENV_LOGGER, saved);
        OStream_flush(Logger_get_ostream(logger));
        std::string text = file.text();
        file.release();
        Logger_destroy(logger);
        return text;
    }

    // The expression with names replaced by values and every operator rebuilt through the
    // simplifying constructors, which fold constants: the value of the expression under the
    // assignment when it is closed.
    node_ptr evaluate(node_ptr expr, const std::map<node_ptr, node_ptr>& values) {
        if (expr == nullptr) {
            return nullptr;
        }
        auto known = values.find(expr);
        if (known != values.end()) {
            return known->second;
        }
        int type = node_get_type(expr);
        switch (type) {
        case ATOM:
        case DOT:
        case ARRAY:
        case BIT:
        case FAILURE:
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
        case TRUE:
        case FALSE:
            return NodeMgr_find_atom(nodes, expr);
        case NEXT:
            return NodeMgr_find_node(nodes, NEXT, evaluate(car(expr), values), nullptr);
        default:
            return ExprMgr_resolve(exprs, st, type, evaluate(car(expr), values),
                                   evaluate(cdr(expr), values));
        }
    }

    node_ptr uword_value(uint64_t value, int width) { return uword(value, width); }
    node_ptr sword_value(int64_t value, int width) {
        return find(NUMBER_SIGNED_WORD,
                    (node_ptr)WordNumberMgr_signed_integer_to_word_number(words, value, width));
    }

    SymbLayer_ptr layer = nullptr;
    ExprMgr_ptr exprs = nullptr;
    ErrorMgr_ptr errors = nullptr;
};

#endif
