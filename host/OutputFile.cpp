/*
 * Regular targets are filled through a temporary file in the same directory, which keeps the final
 * rename within one file system. Open picks the route, writers use the stream, descriptor or path,
 * and Commit flushes, syncs, closes and renames in that order. Commit clears m_path, so the
 * Discard run by the destructor has nothing left to unlink after it.
 */
#include "host/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VornHost {
namespace {

std::string Reason(const std::string& path, int error) { return "cannot write '" + path + "': " + std::strerror(error); }

// The mode open() would give a new file. The process's mask can only be
// read by setting it, so it is read once: files of several recordings may
// be opened side by side.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        // A mask of 022 gives 0644.
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

OutputFile::OutputFile(std::string target) : m_target(std::move(target)) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(std::string* message) {
    Discard();
    struct stat existing {};
    // stat follows symbolic links, so a link to a device is treated as the device.
    const bool exists = stat(m_target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        m_descriptor = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_descriptor < 0) {
            *message = Reason(m_target, errno);
            return false;
        }
        m_path = m_target;
        m_direct = true;
        return true;
    }
    std::string pattern = m_target + ".vorn-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (m_descriptor < 0) {
        *message = Reason(m_target, errno);
        return false;
    }
    m_path = name.data();
    // mkostemp creates the file as 0600, so the mode must be set here; 07777 strips the file type
    // bits from st_mode.
    fchmod(m_descriptor, exists ? (existing.st_mode & 07777) : NewFileMode());
    return true;
}

std::FILE* OutputFile::Stream() {
    if (!m_stream && m_descriptor >= 0) {
        // The stream owns a duplicate, so Commit can fclose it and still fsync and close
        // m_descriptor.
        const int copy = dup(m_descriptor);
        if (copy >= 0) {
            m_stream = fdopen(copy, "wb");
            if (!m_stream) close(copy);
        }
    }
    return m_stream;
}

bool OutputFile::Commit(std::string* message) {
    if (m_descriptor < 0) {
        *message = Reason(m_target, EBADF);
        return false;
    }
    int error = 0;
    if (m_stream) {
        if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) error = errno ? errno : EIO;
        if (std::fclose(m_stream) != 0 && !error) error = errno;
        m_stream = nullptr;
    }
    // Data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file. The first error is kept and stops the rename.
    if (!error && !m_direct && fsync(m_descriptor) != 0) error = errno;
    if (close(m_descriptor) != 0 && !error) error = errno;
    m_descriptor = -1;
    if (!error && !m_direct && std::rename(m_path.c_str(), m_target.c_str()) != 0) error = errno;
    if (error) {
        if (!m_direct) unlink(m_path.c_str());
        m_path.clear();
        *message = Reason(m_target, error);
        return false;
    }
    m_path.clear();
    return true;
}

void OutputFile::Discard() {
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
    if (m_descriptor >= 0) close(m_descriptor);
    m_descriptor = -1;
    // In direct mode m_path is the target itself and must not be unlinked.
    if (!m_direct && !m_path.empty()) unlink(m_path.c_str());
    m_path.clear();
    m_direct = false;
}

}  // namespace VornHost
