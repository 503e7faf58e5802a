// A file the tool writes: written beside its target under a temporary name
// and renamed onto the target once everything succeeded, so that after a
// failure or Ctrl-C the target holds what it held before.
#ifndef VORN_HOST_OUTPUTFILE_H
#define VORN_HOST_OUTPUTFILE_H

#include <cstdio>
#include <string>

namespace VornHost {

class OutputFile {
public:
    explicit OutputFile(std::string target);
    // Removes the temporary file unless Commit succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file ("<target>.vorn-XXXXXX", with the target's
    // permissions or those of a new file). A target that exists and is no
    // regular file (a device, a pipe) is written directly instead. false
    // and the reason in *message on failure.
    bool Open(std::string* message);

    const std::string& Target() const { return m_target; }
    // The file to write: the temporary file (for writers that take a name).
    const std::string& Path() const { return m_path; }
    // A descriptor of Path(), open while the object is; -1 before Open.
    int Descriptor() const { return m_descriptor; }
    // A stream over Descriptor(), made on the first call; null when that fails.
    std::FILE* Stream();

    // Flushes and closes the file and renames it onto the target. false and
    // the reason in *message when a step fails; the temporary is then
    // removed and the target unchanged.
    bool Commit(std::string* message);
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::string m_target;
    std::string m_path;
    int m_descriptor = -1;
    std::FILE* m_stream = nullptr;
    bool m_direct = false;  // writing the target itself
};

}  // namespace VornHost

#endif
