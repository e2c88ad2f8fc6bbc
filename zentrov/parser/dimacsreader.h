// The reader of DIMACS CNF problems. A line ends with CR, LF or CRLF. A line whose first word
// starts with "c" is a comment, one that starts with "p" the problem line
// "p cnf VARIABLES CLAUSES", one that starts with "%" ends the clauses (the form of the standard
// benchmark files); every other line holds literals, each clause ended by a 0, and a last clause
// without its 0 is ended by the end of the clauses. Anything else, a "c", "p" or "%" inside a
// line included, is an error naming its line and column. The text is read as it comes, so a NUL
// byte is refused as soon as it is read.
#ifndef ZENTROV_PARSER_DIMACSREADER_H
#define ZENTROV_PARSER_DIMACSREADER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zent {

// The variables that the clauses name, numbered densely from 0 in their DIMACS order: a solver
// gets as many variables as the clauses use, whatever their numbers.
class DimacsVariables {
public:
    // The number of a variable from 1 to dimacs_max_variable.
    void add(int variable);
    // Numbers the variables added; add may not be called after it.
    void number();
    // The dense number of a variable, or -1 when no clause names it.
    int dense(int variable) const;
    int count() const { return count_; }

private:
    std::vector<std::uint64_t> used_;
    // The number of used variables in the words of used_ before each word.
    std::vector<int> before_;
    int count_ = 0;
};

struct DimacsCnf {
    // The larger of the header's count and the highest variable of a clause.
    int vars = 0;
    // The clauses, each followed by a 0; a literal of dense variable n is n + 1 or -(n + 1).
    std::vector<int> literals;
    DimacsVariables variables;
};

// Variables are numbered from 1 up to this bound, in the header as in the clauses.
constexpr long dimacs_max_variable = 100000000;

// The problem in the file; name stands for it in the message of a read error. Throws
// zent::Exception, its message "line L, column C: ..." for a malformed text.
DimacsCnf read_dimacs(std::FILE* in, const std::string& name);

} // namespace zent

#endif
