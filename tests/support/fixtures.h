// Shared test helpers: a scratch directory per test and writers for the text fixtures.
#pragma once

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with its contents when
// the object goes. The current directory is moved into it while Enter() is in force.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& relative) const;  // path_ + "/" + relative
    void Enter();  // chdir into it; the destructor returns to the previous directory
    void Write(const std::string& relative, const std::string& bytes) const;  // makes parents
    std::string Read(const std::string& relative) const;  // "" when missing
    bool Exists(const std::string& relative) const;

  private:
    std::string path_;
    std::string previous_;
};

// "Data\Message.txt" bytes: each line ended by CR LF, in order (line 1 first).
std::string MessageFileBytes(const std::vector<std::string>& lines);
// count lines, line n reading "L<n>".
std::vector<std::string> NumberedMessageLines(int count);

// Splits a CR LF text file into its lines (without the line ends).
std::vector<std::string> SplitCrLf(const std::string& bytes);
