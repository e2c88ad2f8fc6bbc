// The names under which the SMT-LIB readers declare the symbols and sorts of
// a script. The term manager names symbols of its own the way a script may
// name one of its symbols (the numeral 5 is the symbol 5, a fresh variable
// '3), and takes a declared symbol of such a name for its own; the readers
// keep such a name apart by a leading '|', which they also put before a name
// that begins with '|', so that different texts stay different names.
#ifndef ZENTROV_TERMS_SCRIPTNAMES_H
#define ZENTROV_TERMS_SCRIPTNAMES_H

#include <string>

namespace zent {

// The name a reader declares and looks up for the text of a symbol or sort.
std::string script_symbol_name(const std::string& text);

// The text a printer writes for a symbol or sort name: the inverse of
// script_symbol_name on its results, the name itself otherwise.
std::string script_symbol_text(const std::string& name);

} // namespace zent

#endif
