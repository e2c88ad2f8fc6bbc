#ifndef TESTS_SUPPORT_TEXT_SHAPE_H
#define TESTS_SUPPORT_TEXT_SHAPE_H

#include <cctype>
#include <string>

// True when text has the shape: in the shape, A stands for an upper-case
// letter, a for a lower-case one, 9 for a digit, _ for a blank or a digit;
// every other character stands for itself. Used for ctime texts.
inline bool has_shape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool fits = shape[i] == 'A'   ? std::isupper(c) != 0
                          : shape[i] == 'a' ? std::islower(c) != 0
                          : shape[i] == '9' ? std::isdigit(c) != 0
                          : shape[i] == '_' ? c == ' ' || std::isdigit(c) != 0
                                            : text[i] == shape[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

#endif
