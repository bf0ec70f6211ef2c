#include "shell/facilities/config_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "common/files.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "shell/facilities/file_range.hpp"

namespace corvane::shell::facilities {

Result<std::optional<std::string>> read_config_file(const std::filesystem::path& path, std::string_view target,
                                                    std::uint64_t limit) {
    // A look at the size first, so that a file too large is passed over without reading any of
    // it. The read itself checks again on the descriptor it opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(files::os_error_text(errno));
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
        log::warn(target, "{} is {} bytes, more than the {} such a file may hold: ignored, the defaults are used",
                  path.string(), st.st_size, limit);
        return std::optional<std::string>();
    }
    auto bytes = read_whole_file(path, limit);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (!text::is_valid_utf8(*bytes)) return fail("stream did not contain valid UTF-8");
    return std::optional<std::string>(std::move(*bytes));
}

}  // namespace corvane::shell::facilities
