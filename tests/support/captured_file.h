#ifndef TESTS_SUPPORT_CAPTURED_FILE_H
#define TESTS_SUPPORT_CAPTURED_FILE_H

// A temporary file to hand to code that writes to a FILE, and what was written to it.

#include <cstdio>
#include <string>
#include <unistd.h>

namespace test_support {

class CapturedFile {
public:
    CapturedFile() : file_(std::tmpfile()) {}
    ~CapturedFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    CapturedFile(const CapturedFile&) = delete;
    CapturedFile& operator=(const CapturedFile&) = delete;

    FILE* get() const { return file_; }
    // Gives up ownership, for code that closes the file itself.
    FILE* release() {
        FILE* file = file_;
        file_ = nullptr;
        return file;
    }
    std::string text() const {
        std::fflush(file_);
        std::string text;
        long end = std::ftell(file_);
        std::rewind(file_);
        text.resize((size_t)end);
        size_t read = std::fread(&text[0], 1, text.size(), file_);
        text.resize(read);
        std::fseek(file_, 0, SEEK_END);
        return text;
    }

private:
    FILE* file_;
};

// What the stream received since the last call: reads the file from its start and truncates it.
inline std::string take_text(FILE* file) {
    std::fflush(file);
    long end = std::ftell(file);
    std::rewind(file);
    std::string text((size_t)end, '\0');
    text.resize(std::fread(&text[0], 1, text.size(), file));
    std::rewind(file);
    if (ftruncate(fileno(file), 0) != 0) {
        text += "<truncate failed>";
    }
    return text;
}

} // namespace test_support

#endif
