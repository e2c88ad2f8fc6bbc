#include "zentrov/parser/dimacsreader.h"

#include "zentrov/utils/exception.h"

#include <algorithm>
#include <climits>

namespace zent {

void DimacsVariables::add(int variable) {
    const std::size_t word = static_cast<std::size_t>(variable - 1) / 64;
    if (word >= used_.size()) {
        used_.resize(word + 1, 0);
    }
    used_[word] |= std::uint64_t(1) << ((variable - 1) % 64);
}

void DimacsVariables::number() {
    before_.resize(used_.size());
    count_ = 0;
    for (std::size_t i = 0; i < used_.size(); ++i) {
        before_[i] = count_;
        count_ += __builtin_popcountll(used_[i]);
    }
}

int DimacsVariables::dense(int variable) const {
    const std::size_t word = static_cast<std::size_t>(variable - 1) / 64;
    const unsigned bit = static_cast<unsigned>(variable - 1) % 64;
    if (word >= used_.size() || !(used_[word] >> bit & 1)) {
        return -1;
    }
    const std::uint64_t below = used_[word] & ((std::uint64_t(1) << bit) - 1);
    return before_[word] + __builtin_popcountll(below);
}

namespace {

struct Position {
    long line;
    long column;
};

[[noreturn]] void fail(Position at, const std::string& message) {
    throw Exception("line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
                    ": " + message);
}

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

bool is_line_end(int c) {
    return c == '\r' || c == '\n';
}

// The reader's place in the text: the next byte and its line and column.
class Cursor {
public:
    Cursor(std::FILE* in, const std::string& name) : in_(in), name_(name) { next_ = get(); }

    int peek() const { return next_; }
    Position position() const { return {line_, column_}; }
    void advance() {
        if (next_ == '\r' || (next_ == '\n' && !after_cr_)) {
            ++line_;
            column_ = 1;
        } else if (next_ != '\n') {
            ++column_;
        }
        after_cr_ = next_ == '\r';
        next_ = get();
    }
    void skip_blanks() {
        while (is_blank(next_)) {
            advance();
        }
    }
    // Up to the end of the line, its line end not taken; a NUL byte is refused.
    void skip_line() {
        while (next_ != EOF && !is_line_end(next_)) {
            refuse_nul();
            advance();
        }
    }
    void refuse_nul() const {
        if (next_ == '\0') {
            fail(position(), "NUL byte");
        }
    }

private:
    int get() {
        const int c = getc_unlocked(in_);
        if (c == EOF && std::ferror(in_)) {
            throw Exception("cannot read " + name_);
        }
        return c;
    }

    std::FILE* in_;
    const std::string& name_;
    int next_;
    long line_ = 1;
    long column_ = 1;
    bool after_cr_ = false;
};

// A word: the bytes up to a blank, a line end, a NUL byte or the end of the text.
struct Word {
    Position start;
    // Its first bytes, for the messages.
    std::string text;
    // An optional sign, then one or more digits.
    bool integer = false;
    bool negative = false;
    // The integer's magnitude when it is no greater than LONG_MAX.
    long magnitude = 0;
    bool beyond_long = false;
};

constexpr std::size_t kept_word_bytes = 64;

Word read_word(Cursor& at) {
    Word word;
    word.start = at.position();
    std::size_t length = 0;
    std::size_t digits = 0;
    bool sign = false;
    for (int c; (c = at.peek()) != EOF && !is_blank(c) && !is_line_end(c) && c != '\0';
         at.advance()) {
        if (word.text.size() < kept_word_bytes) {
            word.text += static_cast<char>(c);
        }
        if (length++ == 0 && (c == '-' || c == '+')) {
            sign = true;
            word.negative = c == '-';
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (word.magnitude > (LONG_MAX - (c - '0')) / 10) {
                word.beyond_long = true;
            } else {
                word.magnitude = word.magnitude * 10 + (c - '0');
            }
        }
    }
    word.integer = digits > 0 && digits + (sign ? 1 : 0) == length;
    if (length > kept_word_bytes) {
        word.text += "...";
    }
    return word;
}

// A count of the problem line: a non-negative decimal that fits a long.
long read_count(Cursor& at) {
    at.skip_blanks();
    const Word word = read_word(at);
    if (!word.integer || word.beyond_long || (word.negative && word.magnitude != 0)) {
        fail(word.start, "bad problem line");
    }
    return word.magnitude;
}

// The variable count of "p cnf VARIABLES CLAUSES", at most dimacs_max_variable, with nothing but
// blanks after the counts on the line.
long read_header(Cursor& at) {
    const Position start = at.position();
    const Word p = read_word(at);
    at.skip_blanks();
    if (p.text != "p" || read_word(at).text != "cnf") {
        fail(start, "bad problem line");
    }
    at.skip_blanks();
    const Position vars_field = at.position();
    const long vars = read_count(at);
    read_count(at);
    at.skip_blanks();
    if (at.peek() != EOF && !is_line_end(at.peek())) {
        at.refuse_nul();
        fail(at.position(), "bad problem line");
    }
    if (vars > dimacs_max_variable) {
        fail(vars_field, "variable count out of range");
    }
    return vars;
}

// The literals of one line, up to its end; a clause may go on over the next lines.
void read_literals(Cursor& at, std::vector<int>& literals, int& highest) {
    for (;;) {
        at.skip_blanks();
        const int c = at.peek();
        if (c == EOF || is_line_end(c)) {
            return;
        }
        at.refuse_nul();
        const Word word = read_word(at);
        if (!word.integer) {
            if (c != '-' && c != '+' && (c < '0' || c > '9')) {
                fail(word.start,
                     std::string("unexpected character '") + static_cast<char>(c) + "'");
            }
            fail(word.start, "bad literal \"" + word.text + "\"");
        }
        if (word.beyond_long || word.magnitude > dimacs_max_variable) {
            fail(word.start, "variable out of range");
        }
        const int variable = static_cast<int>(word.magnitude);
        literals.push_back(word.negative ? -variable : variable);
        highest = std::max(highest, variable);
    }
}

} // namespace

DimacsCnf read_dimacs(std::FILE* in, const std::string& name) {
    Cursor at(in, name);
    DimacsCnf cnf;
    bool header = false;
    int highest = 0;
    // At the start of a line.
    for (;;) {
        at.skip_blanks();
        const int c = at.peek();
        if (c == EOF || c == '%') {
            break;
        }
        if (is_line_end(c)) {
            at.advance();
        } else if (c == 'c') {
            at.skip_line();
        } else if (c == 'p') {
            if (header) {
                fail(at.position(), "bad problem line");
            }
            cnf.vars = std::max(cnf.vars, static_cast<int>(read_header(at)));
            header = true;
        } else {
            read_literals(at, cnf.literals, highest);
        }
    }
    if (!cnf.literals.empty() && cnf.literals.back() != 0) {
        cnf.literals.push_back(0);
    }
    cnf.vars = std::max(cnf.vars, highest);
    for (int lit : cnf.literals) {
        if (lit != 0) {
            cnf.variables.add(lit < 0 ? -lit : lit);
        }
    }
    cnf.variables.number();
    for (int& lit : cnf.literals) {
        if (lit != 0) {
            const int dense = cnf.variables.dense(lit < 0 ? -lit : lit) + 1;
            lit = lit < 0 ? -dense : dense;
        }
    }
    return cnf;
}

} // namespace zent
