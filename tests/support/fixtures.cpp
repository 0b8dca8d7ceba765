/*
 * Provides temporary directories for tests that touch files, and builds and splits CR LF text. A
 * ScratchDir creates its directory at once, resolves relative names inside it, and on destruction
 * goes back to the earlier working directory before deleting everything.
 */
#include "tests/support/fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "orvane-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : tmpl;
}

// The working directory is restored first so the process is not left inside a deleted one. The
// error code overload keeps a failed removal from throwing in a destructor.
ScratchDir::~ScratchDir() {
    if (!previous_.empty()) {
        int r = chdir(previous_.c_str());
        (void)r;
    }
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ScratchDir::File(const std::string& relative) const { return path_ + "/" + relative; }

void ScratchDir::Enter() {
    // Only the first call records where to return, so a second Enter does not overwrite it with
    // the scratch directory.
    if (previous_.empty()) previous_ = fs::current_path().string();
    int r = chdir(path_.c_str());
    (void)r;
}

void ScratchDir::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = File(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDir::Read(const std::string& relative) const {
    std::ifstream in(File(relative), std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ScratchDir::Exists(const std::string& relative) const { return fs::exists(File(relative)); }

std::string MessageFileBytes(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

std::vector<std::string> NumberedMessageLines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back("L" + std::to_string(n));
    return lines;
}

// Only the CR LF pair splits. "a\r\nb" gives a and b, "a\r\n" gives just a, and an empty line
// between two pairs is kept as an empty string.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < bytes.size()) lines.push_back(bytes.substr(start));
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
}
