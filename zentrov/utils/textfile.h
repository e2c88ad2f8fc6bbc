// Writing a whole text into a file named by the configuration.
#ifndef ZENTROV_UTILS_TEXTFILE_H
#define ZENTROV_UTILS_TEXTFILE_H

#include <sys/types.h>

#include <string>

namespace zent {

// Creates the file or truncates it and writes the text. A symbolic link
// planted under the name is not followed. False when the file can't be
// opened.
bool write_text_file(const std::string& name, const std::string& text, mode_t mode);

} // namespace zent

#endif
