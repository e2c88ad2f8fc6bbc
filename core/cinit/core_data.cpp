// The process-wide tool data: created empty by the first get or set, freed by the library's
// shut-down.

#include "core/cinit/cinit.h"

#include "core/cinit/core_data_private.h"
#include "core/utils/assoc.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cctype>
#include <string>

namespace {

enum TextField {
    TOOL_NAME,
    TOOL_RC_FILE_NAME,
    TOOL_VERSION,
    BUILD_DATE,
    PROMPT_STRING,
    EMAIL,
    WEBSITE,
    BUG_REPORT_MESSAGE,
    LINKED_ADDONS,
    LIBRARY_NAME,
    LIBRARY_VERSION,
    LIBRARY_BUILD_DATE,
    LIBRARY_EMAIL,
    LIBRARY_WEBSITE,
    LIBRARY_BUG_REPORT_MESSAGE,
    TEXT_FIELD_COUNT
};

struct CoreData {
    char* texts[TEXT_FIELD_COUNT];
    BrannocCoreBannerFun banner;
    BrannocCoreBatchFun batch;
    hash_ptr cmd_line_options;
    UStringMgr_ptr strings;
};

CoreData* core_data = nullptr;

CoreData* data() {
    if (core_data == nullptr) {
        core_data = (CoreData*)MMalloc(sizeof(CoreData));
        for (char*& text : core_data->texts) {
            text = nullptr;
        }
        core_data->banner = nullptr;
        core_data->batch = nullptr;
        core_data->cmd_line_options = new_assoc();
        core_data->strings = UStringMgr_create();
    }
    return core_data;
}

const char* get(TextField field) {
    return data()->texts[field];
}

void set(TextField field, const char* text) {
    char*& slot = data()->texts[field];
    MMfree(slot);
    slot = text != nullptr ? util_strsav(text) : nullptr;
}

assoc_retval free_option(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    core_data_free_option((CoreCmdLineOpt*)value);
    return ASSOC_DELETE;
}

} // namespace

void core_data_free_option(CoreCmdLineOpt* option) {
    MMfree(option->word);
    MMfree(option->usage);
    MMfree(option->parameter);
    MMfree(option->option_name);
    if (option->conflicts != nullptr) {
        Olist_destroy(option->conflicts);
    }
    MMfree(option);
}

void core_data_free(void) {
    if (core_data == nullptr) {
        return;
    }
    clear_assoc_and_free_entries(core_data->cmd_line_options, free_option);
    free_assoc(core_data->cmd_line_options);
    for (char* text : core_data->texts) {
        MMfree(text);
    }
    UStringMgr_destroy(core_data->strings);
    MMfree(core_data);
    core_data = nullptr;
}

const char* BrannocCore_get_tool_name(void) {
    return get(TOOL_NAME);
}
const char* BrannocCore_get_tool_rc_file_name(void) {
    return get(TOOL_RC_FILE_NAME);
}
const char* BrannocCore_get_tool_version(void) {
    return get(TOOL_VERSION);
}
const char* BrannocCore_get_build_date(void) {
    return get(BUILD_DATE);
}
const char* BrannocCore_get_prompt_string(void) {
    return get(PROMPT_STRING);
}
const char* BrannocCore_get_email(void) {
    return get(EMAIL);
}
const char* BrannocCore_get_website(void) {
    return get(WEBSITE);
}
const char* BrannocCore_get_bug_report_message(void) {
    return get(BUG_REPORT_MESSAGE);
}
const char* BrannocCore_get_linked_addons(void) {
    return get(LINKED_ADDONS);
}
const char* BrannocCore_get_library_name(void) {
    return get(LIBRARY_NAME);
}
const char* BrannocCore_get_library_version(void) {
    return get(LIBRARY_VERSION);
}
const char* BrannocCore_get_library_build_date(void) {
    return get(LIBRARY_BUILD_DATE);
}
const char* BrannocCore_get_library_email(void) {
    return get(LIBRARY_EMAIL);
}
const char* BrannocCore_get_library_website(void) {
    return get(LIBRARY_WEBSITE);
}
const char* BrannocCore_get_library_bug_report_message(void) {
    return get(LIBRARY_BUG_REPORT_MESSAGE);
}
BrannocCoreBannerFun BrannocCore_get_banner_print_fun(void) {
    return data()->banner;
}
BrannocCoreBatchFun BrannocCore_get_batch_fun(void) {
    return data()->batch;
}

void BrannocCore_set_tool_name(const char* name) {
    set(TOOL_NAME, name);
    std::string rc_file = ".";
    for (const char* p = name; p != nullptr && *p != '\0'; ++p) {
        rc_file.push_back((char)std::tolower((unsigned char)*p));
    }
    rc_file += "rc";
    set(TOOL_RC_FILE_NAME, rc_file.c_str());
}
void BrannocCore_set_tool_version(const char* version) {
    set(TOOL_VERSION, version);
}
void BrannocCore_set_build_date(const char* date) {
    set(BUILD_DATE, date);
}
void BrannocCore_set_prompt_string(const char* prompt) {
    set(PROMPT_STRING, prompt);
}
void BrannocCore_set_email(const char* email) {
    set(EMAIL, email);
}
void BrannocCore_set_website(const char* website) {
    set(WEBSITE, website);
}
void BrannocCore_set_bug_report_message(const char* message) {
    set(BUG_REPORT_MESSAGE, message);
}
void BrannocCore_set_linked_addons(const char* addons) {
    set(LINKED_ADDONS, addons);
}
void BrannocCore_set_library_name(const char* name) {
    set(LIBRARY_NAME, name);
}
void BrannocCore_set_library_version(const char* version) {
    set(LIBRARY_VERSION, version);
}
void BrannocCore_set_library_build_date(const char* date) {
    set(LIBRARY_BUILD_DATE, date);
}
void BrannocCore_set_library_email(const char* email) {
    set(LIBRARY_EMAIL, email);
}
void BrannocCore_set_library_website(const char* website) {
    set(LIBRARY_WEBSITE, website);
}
void BrannocCore_set_library_bug_report_message(const char* message) {
    set(LIBRARY_BUG_REPORT_MESSAGE, message);
}
void BrannocCore_set_banner_print_fun(BrannocCoreBannerFun banner) {
    data()->banner = banner;
}
void BrannocCore_set_batch_fun(BrannocCoreBatchFun batch) {
    data()->batch = batch;
}

hash_ptr BrannocCore_get_cmd_line_options(void) {
    return data()->cmd_line_options;
}

UStringMgr_ptr BrannocCore_get_cmd_line_strings(void) {
    return data()->strings;
}
