// The common base of the SMT-LIB readers and their error.
#ifndef ZENTROV_PARSER_PARSERINTERFACE_H
#define ZENTROV_PARSER_PARSERINTERFACE_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/exception.h"

#include <iosfwd>
#include <string>

namespace zent {

// A reader turns one input stream into one formula of its term manager.
class ParserInterface {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Values of get_status.
    static constexpr int STATUS_UNKNOWN = 0;
    static constexpr int STATUS_UNSAT = 1;
    static constexpr int STATUS_SAT = 2;

    virtual ~ParserInterface();

    virtual const Term* parse(std::istream& in) = 0;
    // Empty unless the input named a logic.
    virtual std::string get_logic() const;
    virtual int get_status() const;
};

} // namespace zent

#endif
