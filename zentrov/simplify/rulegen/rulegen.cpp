// Turns the rule file into one rewrite-rule class per rule.
//
//   zent_rulegen RULES HEADER SOURCE
//
// A rule is "rewrite(" pattern ", " conditions ") >> " result; the class
// matches the pattern by position, checks the conditions, and builds the
// result through the term manager's builders, last operand first.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The error that the generator raises for bad rules and unusable files. read_rules adds the path
// and line number to those raised while a line is parsed; main prints the message and returns 1.
struct Failure : std::runtime_error {
    explicit Failure(const std::string& msg) : std::runtime_error(msg) {}
};

// ---- Tokens -------------------------------------------------------------------

enum class Tok {
    NAME,
    NUMBER,
    LPAREN,
    RPAREN,
    COMMA,
    EQEQ,
    LE,
    LT,
    GT,
    ASSIGN,
    AMP,
    TILDE,
    PLUS,
    MINUS,
    UNDERSCORE,
    END
};

// The text is kept for every kind, because names, numbers and comparison operators are later
// pasted from it into the generated code.
struct Token {
    Tok kind;
    std::string text;
};

// Splits a piece of a rule into tokens and closes the list with END. A character outside the rule
// language raises Failure, so a text that has been lexed holds no quote, backslash or line break.
std::vector<Token> lex(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    auto digit = [&](std::size_t k) {
        return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]));
    };
    while (i < s.size()) {
        char c = s[i];
        // A plain space is the one separator; a tab or a capital letter ends in the Failure below.
        if (c == ' ') {
            ++i;
        } else if (std::islower(static_cast<unsigned char>(c))) {
            std::size_t start = i;
            while (i < s.size() && (std::islower(static_cast<unsigned char>(s[i])) || digit(i))) {
                ++i;
            }
            // A name may end in an underscore and digits (t_0, n_1).
            while (i < s.size() && s[i] == '_' && digit(i + 1)) {
                // An underscore with no digit behind it is left alone, as it may close a sum:
                // "_n_1 - n_0_" gives UNDERSCORE, n_1, MINUS, n_0, UNDERSCORE.
                ++i;
                while (digit(i)) {
                    ++i;
                }
            }
            out.push_back({Tok::NAME, s.substr(start, i - start)});
        } else if (digit(i) || (c == '-' && digit(i + 1))) {
            // Steps over the first character whether it is a digit or the minus sign. A minus
            // directly before a digit belongs to the number, so a subtraction needs a space: "n -
            // 1" has a MINUS token, while "n -1" is a name followed by the number -1.
            std::size_t start = i++;
            while (digit(i)) {
                ++i;
            }
            out.push_back({Tok::NUMBER, s.substr(start, i - start)});
        } else if (s.compare(i, 2, "==") == 0) {
            // The two-character operators are tried before the single ones; otherwise "==" would
            // come out as two ASSIGN tokens and "<=" as LT and ASSIGN.
            out.push_back({Tok::EQEQ, "=="});
            i += 2;
        } else if (s.compare(i, 2, "<=") == 0) {
            out.push_back({Tok::LE, "<="});
            i += 2;
        } else {
            static const std::map<char, Tok> single = {
                {'(', Tok::LPAREN}, {')', Tok::RPAREN}, {',', Tok::COMMA},     {'<', Tok::LT},
                {'>', Tok::GT},     {'=', Tok::ASSIGN}, {'&', Tok::AMP},       {'~', Tok::TILDE},
                {'+', Tok::PLUS},   {'-', Tok::MINUS},  {'_', Tok::UNDERSCORE}};
            auto found = single.find(c);
            if (found == single.end()) {
                throw Failure(std::string("unexpected character '") + c + "'");
            }
            out.push_back({found->second, std::string(1, c)});
            ++i;
        }
    }
    // Parser::next stays on this token once it is reached, so looking ahead needs no bounds check.
    out.push_back({Tok::END, ""});
    return out;
}

// ---- Syntax -------------------------------------------------------------------

struct Term {
    // The kind decides which fields count: APP uses op, indices and args; EQ and AND have two
    // args, NOT has one; LITERAL uses value and VAR uses name.
    enum Kind { APP, EQ, AND, NOT, TRUE_, FALSE_, LITERAL, VAR } kind = VAR;
    std::string op;
    std::vector<std::string> indices;
    std::vector<Term> args;
    long value = 0;
    std::string name;
};

// Arithmetic in a condition. SIZE is the width of the variable in name, NAME is the variable,
// index or computed name itself, and ADD and SUB hold exactly two args.
struct Expr {
    enum Kind { SIZE, NAME, NUMBER, ADD, SUB } kind = NUMBER;
    std::string name;
    long value = 0;
    std::vector<Expr> args;
};

// One condition of a rule. The named tests use a and b, COMPARE and FITS use lhs and rhs, DEFINE
// puts the new name in a and its expression in lhs, and VARVALUE and LITERAL_TEST put their number
// in value.
struct Condition {
    enum Kind {
        CONST,
        NOT_CONST,
        IDENTITY,
        PREC,
        POW2,
        FITS,
        VARVALUE,
        COMPARE,
        DEFINE,
        LITERAL_TEST
    } kind = CONST;
    std::string a;
    std::string b;
    long value = 0;
    std::string op;
    Expr lhs;
    Expr rhs;
};

// How many leading arguments of an operator are indices and not terms. Both the parser and
// RuleWriter::recogniser_outputs go by this count, so an indexed operator has to be listed here as
// well as in OPS.
const std::map<std::string, int> INDEXED = {
    {"extract", 2}, {"zext", 1}, {"sext", 1}, {"bvrol", 1}, {"bvror", 1}};

// Recursive descent over the tokens of one piece of a rule, with a single token of lookahead.
// Terms and conditions are separate entry points; after term() the caller uses expect_end() to
// refuse trailing tokens, while conditions() reads to the end by itself.
class Parser {
public:
    explicit Parser(const std::string& text) : toks_(lex(text)) {}

    // The first token settles the form: a number is a literal, "~(" opens a negation, and a bare
    // "(" opens an infix == or &, which therefore has to be bracketed. All else starts with a
    // name.
    Term term() {
        Token t = next();
        switch (t.kind) {
        case Tok::NUMBER: {
            Term lit;
            lit.kind = Term::LITERAL;
            lit.value = std::stol(t.text);
            return lit;
        }
        case Tok::TILDE: {
            expect(Tok::LPAREN);
            Term n;
            n.kind = Term::NOT;
            n.args.push_back(term());
            expect(Tok::RPAREN);
            return n;
        }
        case Tok::LPAREN: {
            Term n;
            n.args.push_back(term());
            Token op = next();
            if (op.kind == Tok::EQEQ) {
                n.kind = Term::EQ;
            } else if (op.kind == Tok::AMP) {
                n.kind = Term::AND;
            } else {
                throw Failure("expected == or & in a term");
            }
            n.args.push_back(term());
            expect(Tok::RPAREN);
            return n;
        }
        case Tok::NAME:
            break;
        default:
            throw Failure("expected a term at '" + t.text + "'");
        }
        // Tested ahead of the variable case, so these two words cannot serve as variable names.
        if (t.text == "true" || t.text == "false") {
            Term c;
            c.kind = t.text == "true" ? Term::TRUE_ : Term::FALSE_;
            return c;
        }
        // Without a bracket the name is a variable; with one it is an operator, which is not
        // looked up here but in op_info when code is written for it.
        if (peek().kind != Tok::LPAREN) {
            Term v;
            v.kind = Term::VAR;
            v.name = t.text;
            return v;
        }
        next();
        Term app;
        app.kind = Term::APP;
        app.op = t.text;
        auto indexed = INDEXED.find(t.text);
        // Takes the indices off the front before the operands are parsed: extract(n_1, n_0, t)
        // gives the indices n_1 and n_0 and the single argument t. For an operator that is not in
        // INDEXED the loop does not run.
        for (int k = 0; indexed != INDEXED.end() && k < indexed->second; ++k) {
            Token index = next();
            if (index.kind != Tok::NAME && index.kind != Tok::NUMBER) {
                throw Failure("expected an index of " + t.text);
            }
            app.indices.push_back(index.text);
            expect(Tok::COMMA);
        }
        for (;;) {
            app.args.push_back(term());
            if (peek().kind != Tok::COMMA) {
                break;
            }
            next();
        }
        expect(Tok::RPAREN);
        return app;
    }

    // Reads one side of a comparison or definition. A sum is accepted only between underscores, as
    // in "_size(t) - 1_", which shows where it ends without any precedence rules.
    Expr operand() {
        Token t = next();
        Expr e;
        if (t.kind == Tok::UNDERSCORE) {
            e = sum();
            expect(Tok::UNDERSCORE);
        } else if (t.kind == Tok::NAME && t.text == "size" && peek().kind == Tok::LPAREN) {
            next();
            e.kind = Expr::SIZE;
            e.name = name();
            expect(Tok::RPAREN);
        } else if (t.kind == Tok::NAME) {
            e.kind = Expr::NAME;
            e.name = t.text;
        } else if (t.kind == Tok::NUMBER) {
            e.kind = Expr::NUMBER;
            e.value = std::stol(t.text);
        } else {
            throw Failure("expected an operand at '" + t.text + "'");
        }
        return e;
    }

    Expr sum() {
        Expr e = operand();
        // Each round wraps what has been read so far, so the operators group to the left: a - b +
        // c becomes ADD(SUB(a, b), c).
        while (peek().kind == Tok::PLUS || peek().kind == Tok::MINUS) {
            Expr bin;
            bin.kind = next().kind == Tok::PLUS ? Expr::ADD : Expr::SUB;
            bin.args.push_back(e);
            bin.args.push_back(operand());
            e = bin;
        }
        return e;
    }

    // Tells the forms apart by their first token: "~" for a negated const, "(" for a comparison,
    // and a name for the rest. A name followed by "=" is a definition, even if it is spelled like
    // one of the tests.
    Condition condition() {
        Condition c;
        if (peek().kind == Tok::TILDE) {
            next();
            expect_name("const");
            c.kind = Condition::NOT_CONST;
            expect(Tok::LPAREN);
            c.a = name();
            expect(Tok::RPAREN);
            return c;
        }
        if (peek().kind == Tok::LPAREN) {
            next();
            c.kind = Condition::COMPARE;
            c.lhs = operand();
            Token op = next();
            if (op.kind != Tok::EQEQ && op.kind != Tok::LT && op.kind != Tok::LE &&
                op.kind != Tok::GT) {
                throw Failure("expected a comparison");
            }
            c.op = op.text;
            c.rhs = operand();
            expect(Tok::RPAREN);
            // A number compared with itself, such as (0 == 0), stands for a literal written in the
            // pattern. RuleWriter checks that literal where it occurs and here only needs to count
            // it, whereas (0 == 1) stays an ordinary comparison.
            if (c.op == "==" && c.lhs.kind == Expr::NUMBER && c.rhs.kind == Expr::NUMBER &&
                c.lhs.value == c.rhs.value) {
                c.kind = Condition::LITERAL_TEST;
                c.value = c.lhs.value;
            }
            return c;
        }
        std::string word = name();
        if (peek().kind == Tok::ASSIGN) {
            next();
            c.kind = Condition::DEFINE;
            c.a = word;
            c.lhs = operand();
            return c;
        }
        expect(Tok::LPAREN);
        if (word == "const") {
            c.kind = Condition::CONST;
            c.a = name();
        } else if (word == "identity" || word == "prec" || word == "pow2") {
            c.kind = word == "identity" ? Condition::IDENTITY
                     : word == "prec"   ? Condition::PREC
                                        : Condition::POW2;
            c.a = name();
            expect(Tok::COMMA);
            c.b = name();
        } else if (word == "fits") {
            c.kind = Condition::FITS;
            c.lhs = operand();
            expect(Tok::COMMA);
            c.rhs = operand();
        } else if (word == "varvalue") {
            c.kind = Condition::VARVALUE;
            c.a = name();
            expect(Tok::COMMA);
            Token k = next();
            if (k.kind != Tok::NUMBER) {
                throw Failure("expected a number in varvalue");
            }
            c.value = std::stol(k.text);
        } else {
            throw Failure("unknown condition " + word);
        }
        expect(Tok::RPAREN);
        return c;
    }

    // Conditions up to the end: none, or a comma-separated list.
    std::vector<Condition> conditions() {
        std::vector<Condition> out;
        // An empty text means a rule without conditions; a comma with nothing behind it fails in
        // condition().
        if (peek().kind == Tok::END) {
            return out;
        }
        for (;;) {
            out.push_back(condition());
            if (peek().kind == Tok::END) {
                return out;
            }
            expect(Tok::COMMA);
        }
    }

    void expect_end() { expect(Tok::END); }
    void expect(Tok kind) {
        if (next().kind != kind) {
            throw Failure("unexpected token");
        }
    }
    const Token& peek() const { return toks_[pos_]; }

private:
    // Returns a copy and stops moving at END, so reading past the end yields END again and shows
    // up as an unexpected token.
    Token next() {
        Token t = toks_[pos_];
        if (pos_ + 1 < toks_.size()) {
            ++pos_;
        }
        return t;
    }
    std::string name() {
        Token t = next();
        if (t.kind != Tok::NAME) {
            throw Failure("expected a name at '" + t.text + "'");
        }
        return t.text;
    }
    void expect_name(const char* word) {
        if (name() != word) {
            throw Failure(std::string("expected ") + word);
        }
    }

    std::vector<Token> toks_;
    std::size_t pos_ = 0;
};

// A rule as text and as syntax. The texts go into the class name, the signature and the header
// comment; the parsed parts drive the generated body.
struct Rule {
    std::string text;
    std::string pattern_text;
    std::string conditions_text;
    std::string result_text;
    Term pattern;
    std::vector<Condition> conditions;
    std::vector<Condition> extra;
    Term result;
    std::string class_name;
};

// ---- Class names -----------------------------------------------------------------

std::string spelled(const std::string& text) {
    std::string out;
    for (const Token& t : lex(text)) {
        switch (t.kind) {
        case Tok::NAME:
            out += t.text == "true" ? "TRUE" : t.text == "false" ? "FALSE" : t.text;
            break;
        case Tok::NUMBER:
            // A minus sign cannot stand in an identifier, so -1 gets a word of its own.
            out += t.text == "-1" ? "ALL1" : t.text;
            break;
        case Tok::LPAREN:
        case Tok::RPAREN:
        case Tok::COMMA:
            out += "_";
            break;
        case Tok::EQEQ:
            out += "_EQ_";
            break;
        case Tok::AMP:
            out += "_AND_";
            break;
        case Tok::TILDE:
            out += "NOT";
            break;
        case Tok::END:
            break;
        default:
            throw Failure("no spelling for '" + t.text + "'");
        }
    }
    return out;
}

// Only identity conditions are spelled out; any other leaves just its separator. For the pattern
// bvand(t_0, t_1) with identity(t_0, t_1) and the result t_0 the name is
// GeneratedRewriteRule_bvand_t_0_t_1__WITH_t_0_ID_t_1_TO_t_0. Rules that differ only in other
// conditions of the same number get the same name, which generate refuses.
std::string class_name(const Rule& r) {
    std::string identities;
    for (std::size_t k = 0; k < r.conditions.size(); ++k) {
        if (k > 0) {
            identities += "_";
        }
        const Condition& c = r.conditions[k];
        if (c.kind == Condition::IDENTITY) {
            identities += c.a + "_ID_" + c.b;
        }
    }
    return "GeneratedRewriteRule_" + spelled(r.pattern_text) + "_WITH_" + identities + "_TO_" +
           spelled(r.result_text);
}

// The pattern, condition and result texts of "rewrite(P, C) >> R".
Rule split(const std::string& line) {
    Rule r;
    std::string body = line;
    // Conditions after " || " are cut off first and kept in extra. They are tested like the others
    // but appear in neither the signature nor the class name.
    std::size_t extra = line.find(" || ");
    std::string extra_text;
    if (extra != std::string::npos) {
        body = line.substr(0, extra);
        extra_text = line.substr(extra + 4);
    }
    r.text = body;
    const std::string head = "rewrite(";
    // Searching from the right finds the bracket that closes "rewrite(", since nothing in the
    // result part contains this sequence.
    std::size_t arrow = body.rfind(") >> ");
    if (body.compare(0, head.size(), head) != 0 || arrow == std::string::npos) {
        throw Failure("not a rule");
    }
    std::string inner = body.substr(head.size(), arrow - head.size());
    r.result_text = body.substr(arrow + 5);
    // The pattern ends at the first comma outside brackets.
    int depth = 0;
    std::size_t comma = std::string::npos;
    // In "bvand(t_0, t_1), identity(t_0, t_1)" the comma after t_0 is skipped at depth 1 and the
    // one after the closing bracket is taken. A rule without conditions still needs the comma and
    // the space, as in "rewrite(P, ) >> R".
    for (std::size_t i = 0; i < inner.size() && comma == std::string::npos; ++i) {
        if (inner[i] == '(') {
            ++depth;
        } else if (inner[i] == ')') {
            --depth;
        } else if (inner[i] == ',' && depth == 0) {
            comma = i;
        }
    }
    if (comma == std::string::npos || inner.compare(comma, 2, ", ") != 0) {
        throw Failure("no condition list");
    }
    r.pattern_text = inner.substr(0, comma);
    r.conditions_text = inner.substr(comma + 2);
    Parser pattern(r.pattern_text);
    r.pattern = pattern.term();
    pattern.expect_end();
    Parser conditions(r.conditions_text);
    r.conditions = conditions.conditions();
    Parser result(r.result_text);
    r.result = result.term();
    result.expect_end();
    if (!extra_text.empty()) {
        Parser more(extra_text);
        r.extra = more.conditions();
    }
    // Comes last because the name is built from the parsed conditions as well as from the texts.
    r.class_name = class_name(r);
    return r;
}

// ---- Code ---------------------------------------------------------------------

struct OpInfo {
    const char* tag;
    const char* recogniser;
    const char* builder;
};

const std::map<std::string, OpInfo> OPS = {
    {"bvneg", {"BV_NEG", "is_bv_neg", "make_bv_neg"}},
    {"bvnot", {"BV_NOT", "is_bv_not", "make_bv_not"}},
    {"bvadd", {"BV_ADD", "is_bv_add", "make_bv_add"}},
    {"bvsub", {"BV_SUB", "is_bv_sub", "make_bv_sub"}},
    {"bvmul", {"BV_MUL", "is_bv_mul", "make_bv_mul"}},
    {"bvudiv", {"BV_UDIV", "is_bv_udiv", "make_bv_udiv"}},
    {"bvsdiv", {"BV_SDIV", "is_bv_sdiv", "make_bv_sdiv"}},
    {"bvurem", {"BV_UREM", "is_bv_urem", "make_bv_urem"}},
    {"bvsrem", {"BV_SREM", "is_bv_srem", "make_bv_srem"}},
    {"bvlshl", {"BV_LSHL", "is_bv_lshl", "make_bv_lshl"}},
    {"bvlshr", {"BV_LSHR", "is_bv_lshr", "make_bv_lshr"}},
    {"bvashr", {"BV_ASHR", "is_bv_ashr", "make_bv_ashr"}},
    {"bvand", {"BV_AND", "is_bv_and", "make_bv_and"}},
    {"bvor", {"BV_OR", "is_bv_or", "make_bv_or"}},
    {"bvxor", {"BV_XOR", "is_bv_xor", "make_bv_xor"}},
    {"bvult", {"BV_ULT", "is_bv_ult", "make_bv_ult"}},
    {"bvule", {"BV_ULE", "is_bv_ule", "make_bv_ule"}},
    {"bvslt", {"BV_SLT", "is_bv_slt", "make_bv_slt"}},
    {"bvsle", {"BV_SLE", "is_bv_sle", "make_bv_sle"}},
    {"concat", {"BV_CONCAT", "is_bv_concat", "make_bv_concat"}},
    {"extract", {"BV_EXTRACT", "is_bv_extract", "make_bv_extract"}},
    {"zext", {"BV_ZEXT", "is_bv_zero_extend", "make_bv_zero_extend"}},
    {"sext", {"BV_SEXT", "is_bv_sign_extend", "make_bv_sign_extend"}},
    {"bvrol", {"BV_ROL", "is_bv_rotate_left", "make_bv_rotate_left"}},
    {"bvror", {"BV_ROR", "is_bv_rotate_right", "make_bv_rotate_right"}},
    {"ite", {"ITE", "is_term_ite", "make_term_ite"}},
};

// Stops generation at an operator missing from OPS, be it in a pattern or in a result, so that no
// code with an empty method name is written.
const OpInfo& op_info(const std::string& op) {
    auto found = OPS.find(op);
    if (found == OPS.end()) {
        throw Failure("unknown operator " + op);
    }
    return found->second;
}

// Accepts names such as n_0 and n_1. Where such a name is used but the pattern does not bind it,
// wide() and index() read it as zero; any other unbound name is an error.
bool is_literal_index_name(const std::string& name) {
    return name.size() > 2 && name[0] == 'n' && name[1] == '_';
}

// The three overloads gather the names that conditions and results refer to. The pattern is left
// out on purpose, because the set decides which parts of the pattern need a local variable.
void collect_names(const Expr& e, std::set<std::string>& used) {
    if (e.kind == Expr::SIZE || e.kind == Expr::NAME) {
        used.insert(e.name);
    }
    for (const Expr& a : e.args) {
        collect_names(a, used);
    }
}

void collect_names(const Term& t, std::set<std::string>& used) {
    if (t.kind == Term::VAR) {
        used.insert(t.name);
    }
    for (const std::string& i : t.indices) {
        used.insert(i);
    }
    for (const Term& a : t.args) {
        collect_names(a, used);
    }
}

void collect_names(const Condition& c, std::set<std::string>& used) {
    if (!c.a.empty()) {
        used.insert(c.a);
    }
    if (!c.b.empty()) {
        used.insert(c.b);
    }
    collect_names(c.lhs, used);
    collect_names(c.rhs, used);
}

// Writes the body of one generated operator(). Names gain their bindings while lines are emitted,
// so the order of the calls is also the order of the declarations in the output. A prefix shows
// where a local comes from: v_ for terms, i_ for indices and exponents, w_ for widths, q_ for
// numeral values, d_ for computed words. It also keeps a rule variable t, written v_t, apart from
// the parameter t.
class RuleWriter {
public:
    // Only a reference to the rule is kept, so the rule must outlive the writer. The used names
    // are gathered here because match() already depends on them.
    explicit RuleWriter(const Rule& rule) : r_(rule) {
        for (const Condition& c : r_.conditions) {
            collect_names(c, used_);
        }
        for (const Condition& c : r_.extra) {
            collect_names(c, used_);
        }
        collect_names(r_.result, used_);
    }

    // The operator under which the rule is registered. A pattern whose root is a variable,
    // literal, conjunction or negation has none and is refused.
    std::string applicant() const {
        const Term& p = r_.pattern;
        if (p.kind == Term::EQ) {
            return "EQ";
        }
        if (p.kind != Term::APP) {
            throw Failure("the pattern has no operator at its root");
        }
        return op_info(p.op).tag;
    }

    // Call it once per writer, since the bindings and the text pile up in the members. Matching
    // has to come first, as the tests, definitions and result look up the names that it binds.
    std::string body() {
        match(r_.pattern, "t", true);
        int literal_tests = 0;
        for (const Condition& c : r_.conditions) {
            literal_tests += c.kind == Condition::LITERAL_TEST ? 1 : 0;
        }
        // Each literal in the pattern must be paired with one condition of the form (k == k); a
        // difference in number points to a mistake in the rule file.
        if (literal_tests != literals_) {
            throw Failure("the literal tests do not match the literals of the pattern");
        }
        // Tests first; names are computed only once they all hold, so that a
        // guard keeps its computation in range.
        for (const Condition& c : r_.conditions) {
            if (c.kind != Condition::DEFINE) {
                test(c);
            }
        }
        // Runs after the main conditions, so exponents bound there by pow2 can be used here.
        // Computed names cannot, because they are bound further down, and a definition among the
        // extra conditions makes test() throw.
        for (const Condition& c : r_.extra) {
            test(c);
        }
        for (const Condition& c : r_.conditions) {
            if (c.kind == Condition::DEFINE) {
                define(c);
            }
        }
        // A result that is nothing but a literal has no neighbour to take a width from, so it gets
        // the width of the term being rewritten.
        std::string result = build(r_.result, "rulesupport::width_of(mgr, t)");
        line("*out = " + result + ";");
        line("return true;");
        return out_.str();
    }

private:
    // What the C++ variable behind a name holds. TERM is a term pointer and the other three are
    // words. EXPONENT is kept apart from INDEX and COMPUTED because it alone may stand as an
    // operand, where it is turned into a literal.
    enum class Kind { TERM, INDEX, EXPONENT, COMPUTED };

    struct Binding {
        Kind kind;
        std::string cpp;
    };

    void line(const std::string& s) { out_ << "    " << s << "\n"; }
    // Every test takes this form, so the generated function leaves before *out is written as soon
    // as one of them fails. The lines stay at function level, which keeps earlier locals visible
    // to later ones.
    void decline_unless(const std::string& condition) {
        line("if (!(" + condition + ")) {");
        line("    return false;");
        line("}");
    }
    // One counter serves all stems, so the numbers never repeat within a body, though they may
    // skip for a given stem.
    std::string fresh(const char* stem) { return stem + std::to_string(next_++); }

    // A name stands for one position only. A pattern that needs the same term twice uses two names
    // and an identity condition.
    void bind(const std::string& name, Kind kind, const std::string& cpp) {
        if (names_.count(name)) {
            throw Failure("name bound twice: " + name);
        }
        names_[name] = Binding{kind, cpp};
    }

    // Raises an error while generating, where the output would otherwise mention a variable that
    // was never declared.
    const Binding& binding(const std::string& name) const {
        auto found = names_.find(name);
        if (found == names_.end()) {
            throw Failure("unbound name " + name);
        }
        return found->second;
    }

    // The way to a name that has to be a term; it refuses indices, exponents and computed words,
    // which have no node behind them.
    std::string term_var(const std::string& name) const {
        const Binding& b = binding(name);
        if (b.kind != Kind::TERM) {
            throw Failure(name + " is no term variable");
        }
        return b.cpp;
    }

    // The output arguments of an operator's recogniser: the indices that
    // the rule uses, read into words, null for the rest.
    std::string recogniser_outputs(const Term& app, bool* reads_index) {
        *reads_index = false;
        // The recogniser of concat is passed two output arguments although the operator takes no
        // index in a rule.
        if (app.op == "concat") {
            return ", nullptr, nullptr";
        }
        auto indexed = INDEXED.find(app.op);
        if (indexed == INDEXED.end()) {
            return ", nullptr";
        }
        // For extract(n_1, n_0, t) in a rule that uses only n_0, this declares i_n_0 and returns
        // ", nullptr, &i_n_0, nullptr". The declaration is emitted at once, so it stands before
        // the recogniser call that fills it.
        std::string outs;
        for (int k = 0; k < indexed->second; ++k) {
            const std::string& name = app.indices[k];
            if (!used_.count(name)) {
                outs += ", nullptr";
                continue;
            }
            std::string cpp = "i_" + name;
            line("unsigned long " + cpp + " = 0;");
            bind(name, Kind::INDEX, cpp);
            outs += ", &" + cpp;
            *reads_index = true;
        }
        return outs + ", nullptr";
    }

    // Walks the pattern from the root down, with cpp naming the variable that holds the current
    // node. Operators are tested before their children are fetched, so get_child is applied only
    // to a node of the expected shape. For bvnot(bvnot(t)) it emits p0 as child 0 of t, the
    // is_bv_not test on p0, and v_t as child 0 of p0.
    void match(const Term& node, const std::string& cpp, bool root) {
        switch (node.kind) {
        case Term::APP: {
            // The tag stands for the root's operator, which is read only for
            // its indices.
            bool reads_index;
            std::string outs = recogniser_outputs(node, &reads_index);
            // The root can be skipped because the rule is registered under its tag; a nested
            // operator always needs the test.
            if (!root || reads_index) {
                decline_unless(std::string("mgr->") + op_info(node.op).recogniser + "(" + cpp +
                               "->get_symbol()" + outs + ")");
            }
            break;
        }
        // At the root the EQ tag already stands for the equality, so only a nested one is tested.
        case Term::EQ:
            if (!root) {
                decline_unless("mgr->is_equality(" + cpp + "->get_symbol(), nullptr)");
            }
            break;
        case Term::LITERAL:
            // Counted for the comparison with the literal tests in body().
            ++literals_;
            decline_unless("rulesupport::is_literal(mgr, " + cpp + ", " +
                           std::to_string(node.value) + "L)");
            return;
        default:
            throw Failure("no such pattern element");
        }
        for (std::size_t i = 0; i < node.args.size(); ++i) {
            const Term& a = node.args[i];
            std::string child = cpp + "->get_child(" + std::to_string(i) + ")";
            if (a.kind == Term::VAR) {
                // A variable that no condition or result mentions matches any child and gets no
                // local, which keeps unused variables out of the generated code.
                if (used_.count(a.name)) {
                    std::string local = "v_" + a.name;
                    line("const Term* " + local + " = " + child + ";");
                    bind(a.name, Kind::TERM, local);
                } else if (names_.count(a.name)) {
                    throw Failure("name bound twice: " + a.name);
                }
                continue;
            }
            std::string local = fresh("p");
            line("const Term* " + local + " = " + child + ";");
            match(a, local, false);
        }
    }

    // The first request for a width emits its declaration and a check that declines the rule if
    // the variable has no bit-vector width; later requests reuse the local. Callers must finish
    // composing their operands before they emit a line, so that the declaration lands ahead of its
    // use.
    std::string width(const std::string& name) {
        std::string cpp = "w_" + name;
        if (!widths_.count(name)) {
            widths_.insert(name);
            line("unsigned long " + cpp + " = 0;");
            decline_unless("rulesupport::bv_width(mgr, " + term_var(name) + ", &" + cpp + ")");
        }
        return cpp;
    }

    // Works like width(), but for the numeral behind a variable. Comparing a variable by value
    // therefore also requires it to be a numeral, with or without a const condition.
    std::string value(const std::string& name) {
        std::string cpp = "q_" + name;
        if (!values_.count(name)) {
            values_.insert(name);
            line("QNumber " + cpp + ";");
            decline_unless("mgr->is_number(" + term_var(name) + "->get_symbol(), &" + cpp + ")");
        }
        return cpp;
    }

    // Tells whether the expression reads the value of a term variable, in which case it is
    // computed in QNumber and not in words. size(t) does not count, as a width is a word. The
    // answer depends on the bindings, so it is valid only after match().
    bool exact(const Expr& e) const {
        if (e.kind == Expr::NAME && names_.count(e.name) && names_.at(e.name).kind == Kind::TERM) {
            return true;
        }
        for (const Expr& a : e.args) {
            if (exact(a)) {
                return true;
            }
        }
        return false;
    }

    // An expression over words, in wide integers.
    std::string wide(const Expr& e) {
        switch (e.kind) {
        case Expr::SIZE:
            // Each leaf is cast by itself, so that additions and subtractions are carried out in
            // Wide and not in unsigned long, where 3 - 5 would wrap around.
            return "static_cast<rulesupport::Wide>(" + width(e.name) + ")";
        case Expr::NAME:
            if (is_literal_index_name(e.name) && !names_.count(e.name)) {
                return "static_cast<rulesupport::Wide>(0)";
            }
            // Callers have ruled out term variables with exact(), so the binding is a word and the
            // cast is valid.
            return "static_cast<rulesupport::Wide>(" + binding(e.name).cpp + ")";
        case Expr::NUMBER:
            return "static_cast<rulesupport::Wide>(" + std::to_string(e.value) + ")";
        case Expr::ADD:
        case Expr::SUB: {
            // The operands are put into strings one after the other because width() emits lines as
            // a side effect; within a single + expression C++ would not fix which side comes
            // first. The same holds for exact_value().
            std::string a = wide(e.args[0]);
            std::string b = wide(e.args[1]);
            return "(" + a + (e.kind == Expr::ADD ? " + " : " - ") + b + ")";
        }
        }
        throw Failure("bad expression");
    }

    // An expression over numeral values, exactly; the literal -1 is every
    // bit of the numeral ones_of.
    std::string exact_value(const Expr& e, const std::string& ones_of) {
        switch (e.kind) {
        case Expr::SIZE:
            return "rulesupport::index_number(" + width(e.name) + ")";
        case Expr::NAME: {
            const Binding& b = binding(e.name);
            // Words are lifted to numbers, so that an index can be compared with the value of a
            // numeral in the same expression.
            return b.kind == Kind::TERM ? value(e.name)
                                        : "rulesupport::index_number(" + b.cpp + ")";
        }
        case Expr::NUMBER:
            if (e.value < 0) {
                // All ones depends on a width, so -1 makes sense only opposite a variable. For
                // (t_1 == -1) the emitted test is q_t_1 == rulesupport::all_ones(w_t_1). Other
                // negative numbers are refused.
                if (ones_of.empty() || e.value != -1) {
                    throw Failure("-1 compared with no numeral");
                }
                return "rulesupport::all_ones(" + width(ones_of) + ")";
            }
            return "QNumber(" + std::to_string(e.value) + "L)";
        case Expr::ADD:
        case Expr::SUB: {
            std::string a = exact_value(e.args[0], ones_of);
            std::string b = exact_value(e.args[1], ones_of);
            return "(" + a + (e.kind == Expr::ADD ? " + " : " - ") + b + ")";
        }
        }
        throw Failure("bad expression");
    }

    // Emits the check for one condition, along with any width or value it needs for the first
    // time.
    void test(const Condition& c) {
        switch (c.kind) {
        case Condition::LITERAL_TEST:
            return; // checked where the literal stands
        case Condition::CONST:
            decline_unless("rulesupport::is_numeral(mgr, " + term_var(c.a) + ")");
            return;
        case Condition::NOT_CONST:
            decline_unless("!rulesupport::is_numeral(mgr, " + term_var(c.a) + ")");
            return;
        // Compares pointers, so the two variables must be the very same node.
        case Condition::IDENTITY:
            decline_unless(term_var(c.a) + " == " + term_var(c.b));
            return;
        // The comparison is strict: equal terms decline, and of two different ids only one order
        // passes, so a rule that swaps operands under this test does not match its own result in
        // the same way again.
        case Condition::PREC:
            decline_unless(term_var(c.a) + "->get_id() < " + term_var(c.b) + "->get_id()");
            return;
        // Both a test and a binding. The exponent can be used by conditions after this one but not
        // by those before it, so the order of conditions in the rule file matters.
        case Condition::POW2: {
            std::string cpp = "i_" + c.b;
            line("unsigned long " + cpp + " = 0;");
            decline_unless("rulesupport::numeral_pow2(mgr, " + term_var(c.a) + ", &" + cpp + ")");
            bind(c.b, Kind::EXPONENT, cpp);
            return;
        }
        case Condition::VARVALUE:
            decline_unless("rulesupport::is_literal(mgr, " + term_var(c.a) + ", " +
                           std::to_string(c.value) + "L)");
            return;
        // The first argument is passed on as a plain word, so it has to be size(x). The empty name
        // given to exact_value makes a -1 on the right an error.
        case Condition::FITS: {
            if (c.lhs.kind != Expr::SIZE) {
                throw Failure("fits takes a width first");
            }
            std::string w = width(c.lhs.name);
            std::string e = exact(c.rhs) ? exact_value(c.rhs, "") : wide(c.rhs);
            decline_unless("rulesupport::fits(" + w + ", " + e + ")");
            return;
        }
        case Condition::COMPARE: {
            // One exact side makes both sides exact, as the two must have the same type. Each side
            // is handed the variable on the other side, from which a -1 takes its width.
            if (exact(c.lhs) || exact(c.rhs)) {
                std::string lhs_var = c.lhs.kind == Expr::NAME ? c.lhs.name : "";
                std::string rhs_var = c.rhs.kind == Expr::NAME ? c.rhs.name : "";
                std::string lhs = exact_value(c.lhs, rhs_var);
                std::string rhs = exact_value(c.rhs, lhs_var);
                decline_unless(lhs + " " + c.op + " " + rhs);
            } else {
                decline_unless(wide(c.lhs) + " " + c.op + " " + wide(c.rhs));
            }
            return;
        }
        case Condition::DEFINE:
            break;
        }
        throw Failure("bad condition");
    }

    // Computes in wide integers and declines the rule if to_index cannot turn the outcome into a
    // word. For m = _size(t) - 1_ the local is d_m, computed from w_t.
    void define(const Condition& c) {
        if (exact(c.lhs)) {
            throw Failure("a computed name over numeral values: " + c.a);
        }
        std::string cpp = "d_" + c.a;
        line("unsigned long " + cpp + " = 0;");
        decline_unless("rulesupport::to_index(" + wide(c.lhs) + ", &" + cpp + ")");
        // Bound after the expression has been written, so a definition can use earlier ones but
        // not itself.
        bind(c.a, Kind::COMPUTED, cpp);
    }

    // The C++ text of an index of an operator in the result: a number gets the suffix UL, a bound
    // word gives its local, and an unbound name such as n_0 gives 0UL. Terms are refused here.
    std::string index(const std::string& name) {
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
            return name + "UL";
        }
        if (is_literal_index_name(name) && !names_.count(name)) {
            return "0UL";
        }
        const Binding& b = binding(name);
        if (b.kind == Kind::TERM) {
            throw Failure(name + " in an index position");
        }
        return b.cpp;
    }

    // A literal or a pow2 exponent standing as an operand.
    bool literal_like(const Term& t) const {
        return t.kind == Term::LITERAL || (t.kind == Term::VAR && names_.count(t.name) &&
                                           names_.at(t.name).kind == Kind::EXPONENT);
    }

    // Needs the text of a width expression, since neither a number nor an exponent carries a
    // width. An exponent n bound by pow2 becomes make_index_literal on i_n.
    std::string literal(const Term& t, const std::string& width_expr) {
        if (t.kind == Term::LITERAL) {
            return "rulesupport::make_literal(mgr, " + std::to_string(t.value) + "L, " +
                   width_expr + ")";
        }
        return "rulesupport::make_index_literal(mgr, " + binding(t.name).cpp + ", " + width_expr +
               ")";
    }

    // Builds t bottom-up and names the result; operands last first, the
    // literals after the other operands, whose width they take.
    std::string build(const Term& t, const std::string& whole_width) {
        // The first cases need no statement and return their text directly. whole_width matters at
        // the root only: operands that are literals are handled by the second loop below and never
        // reach this switch.
        switch (t.kind) {
        case Term::VAR:
            if (literal_like(t)) {
                return literal(t, whole_width);
            }
            return term_var(t.name);
        case Term::TRUE_:
            return "mgr->make_true()";
        case Term::FALSE_:
            return "mgr->make_false()";
        case Term::LITERAL:
            return literal(t, whole_width);
        default:
            break;
        }
        std::vector<std::string> operands(t.args.size());
        std::string sibling;
        // Going from the last operand to the first, sibling ends up as the leftmost operand that
        // is not a literal.
        for (std::size_t k = t.args.size(); k-- > 0;) {
            if (!literal_like(t.args[k])) {
                operands[k] = build(t.args[k], "");
                sibling = operands[k];
            }
        }
        for (std::size_t k = t.args.size(); k-- > 0;) {
            if (literal_like(t.args[k])) {
                // An operator whose operands are all literals offers no width to copy, so such a
                // result is refused. In bvadd(t_0, 1) the 1 takes the width of v_t_0.
                if (sibling.empty()) {
                    throw Failure("a literal without a width");
                }
                operands[k] = literal(t.args[k], "rulesupport::width_of(mgr, " + sibling + ")");
            }
        }
        std::string call;
        switch (t.kind) {
        case Term::EQ:
            call = "mgr->make_equal(";
            break;
        case Term::AND:
            call = "mgr->make_and(";
            break;
        case Term::NOT:
            call = "mgr->make_not(";
            break;
        default:
            call = std::string("mgr->") + op_info(t.op).builder + "(";
            break;
        }
        std::string args;
        // Indices go ahead of the operands, in the order in which the rule writes them.
        for (const std::string& i : t.indices) {
            args += (args.empty() ? "" : ", ") + index(i);
        }
        for (const std::string& o : operands) {
            args += (args.empty() ? "" : ", ") + o;
        }
        // Each operator gets a statement of its own, because C++ leaves the order of evaluation of
        // nested call arguments open. With nothing numbered before, bvadd(bvnot(t_0), bvnot(t_1))
        // builds r0 from t_1, r1 from t_0, and then r2 as make_bv_add(r1, r0).
        std::string local = fresh("r");
        line("const Term* " + local + " = " + call + args + ");");
        return local;
    }

    const Rule& r_;
    std::set<std::string> used_;
    std::map<std::string, Binding> names_;
    // Variables whose w_ or q_ local has already been declared; without these two sets a second
    // use would declare it again.
    std::set<std::string> widths_;
    std::set<std::string> values_;
    std::ostringstream out_;
    int next_ = 0;
    int literals_ = 0;
};

// A named group of rules. The name becomes part of a registration function, so it must be fit for
// an identifier, and the order of the rules is their order of registration.
struct RuleSet {
    std::string name;
    std::vector<Rule> rules;
};

// Reads one rule per line, grouped under set headings. The first bad line ends the run.
std::vector<RuleSet> read_rules(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw Failure("cannot read " + path);
    }
    std::vector<RuleSet> sets;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counts skipped lines too, so that the number in an error message is the one an editor
        // shows.
        ++number;
        if (text.empty() || text[0] == '#') {
            continue;
        }
        try {
            if (text[0] == '[') {
                // Drops the first and last characters, so "[bv]" opens the set bv. Rules that
                // follow go to the set opened last.
                sets.push_back({text.substr(1, text.size() - 2), {}});
                continue;
            }
            if (sets.empty()) {
                throw Failure("a rule before the first set");
            }
            sets.back().rules.push_back(split(text));
        } catch (const Failure& f) {
            throw Failure(path + ":" + std::to_string(number) + ": " + f.what());
        }
    }
    return sets;
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path);
    out << content;
    if (!out) {
        throw Failure("cannot write " + path);
    }
}

// Collects both files in memory and writes them only once every rule has been translated, so a bad
// rule leaves the existing output untouched.
void generate(const std::vector<RuleSet>& sets, const std::string& header_path,
              const std::string& source_path) {
    std::ostringstream h;
    std::ostringstream c;
    h << "// Generated by zent_rulegen from bvrewriterules.txt.\n"
         "#ifndef ZENTROV_SIMPLIFY_BVREWRITERULES_H\n"
         "#define ZENTROV_SIMPLIFY_BVREWRITERULES_H\n\n"
         "#include \"zentrov/simplify/termnormalizer.h\"\n\n"
         "#include <string>\n\n"
         "namespace zent {\n\n";
    c << "// Generated by zent_rulegen from bvrewriterules.txt.\n"
         "#include \"zentrov/simplify/bvrewriterules.h\"\n\n"
         "#include \"zentrov/simplify/rulesupport.h\"\n\n"
         "#include <memory>\n\n"
         "namespace zent {\n\n";
    // Shared by all sets, because all rule classes end up in the same namespace.
    std::set<std::string> seen;
    for (const RuleSet& set : sets) {
        for (const Rule& r : set.rules) {
            if (!seen.insert(r.class_name).second) {
                throw Failure("two rules named " + r.class_name);
            }
            RuleWriter writer(r);
            std::string body = writer.body();
            if (body.find("mgr") == std::string::npos) {
                // Rules such as bvand(t, t) >> t read and build nothing.
                body = "    (void)mgr;\n" + body;
            }
            h << "// " << r.text << "\n"
              << "class " << r.class_name << " : public TermNormalizer::norm_fun {\n"
              << "public:\n"
              << "    SymbolTag::tag get_applicant() const override;\n"
              << "    bool operator()(TermManager* mgr, const Term* t, const Term** out) const "
                 "override;\n"
              << "    std::string get_signature() const override;\n"
              << "};\n\n";
            // The rule text goes into a string literal without escaping. That works because
            // split() has run every part of it through lex(), which accepts neither quotes nor
            // backslashes.
            c << "SymbolTag::tag " << r.class_name << "::get_applicant() const {\n"
              << "    return SymbolTag::" << writer.applicant() << ";\n}\n\n"
              << "std::string " << r.class_name << "::get_signature() const {\n"
              << "    return \"" << r.text << "\";\n}\n\n"
              << "bool " << r.class_name
              << "::operator()(TermManager* mgr, const Term* t, const Term** out) const {\n"
              << body << "}\n\n";
        }
    }
    // The emitted helper holds the rule in a unique_ptr until register_rule has returned, so an
    // exception there still deletes it, and gives up ownership only afterwards.
    c << "namespace {\n\n"
         "template <class Rule> void add(TermNormalizer* normalizer) {\n"
         "    auto rule = std::make_unique<Rule>();\n"
         "    normalizer->register_rule(rule.get());\n"
         "    rule.release();\n"
         "}\n\n"
         "} // namespace\n\n";
    // A set without rules still gets its function, with an empty body, so callers can rely on one
    // function per heading.
    for (const RuleSet& set : sets) {
        std::string function = "register_generated_" + set.name + "_rules";
        h << "// Registers the " << set.name << " rules in their order.\n"
          << "void " << function << "(TermNormalizer* normalizer);\n\n";
        c << "void " << function << "(TermNormalizer* normalizer) {\n";
        for (const Rule& r : set.rules) {
            c << "    add<" << r.class_name << ">(normalizer);\n";
        }
        c << "}\n\n";
    }
    h << "} // namespace zent\n\n#endif\n";
    c << "} // namespace zent\n";
    write_file(header_path, h.str());
    write_file(source_path, c.str());
}

} // namespace

// Returns 2 for a wrong number of arguments and 1 for a Failure, so a build step can stop on
// either.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: zent_rulegen RULES HEADER SOURCE\n";
        return 2;
    }
    try {
        generate(read_rules(argv[1]), argv[2], argv[3]);
    } catch (const Failure& f) {
        std::cerr << "zent_rulegen: " << f.what() << "\n";
        return 1;
    }
    return 0;
}
