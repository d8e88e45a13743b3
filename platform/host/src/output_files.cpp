// Outputs written whole or not at all, to what their paths name.
#include "host/output_files.h"
#include "win32/win_files.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>

namespace host {
namespace {

// The staged files of the run, for AbandonOutputs, which may run on any
// thread: plain storage that outlives every object, guarded by one lock.
constexpr int kMaxStaged = 16;
constexpr size_t kMaxPath = 4096;
pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
char gStaged[kMaxStaged][kMaxPath];
// The folders MakeOutputFolder made for the outputs, outermost first: they
// go again (when empty) with a run that puts no output in place.
constexpr int kMaxMade = 16;
char gMade[kMaxMade][kMaxPath];
bool gFinal = false;     // the final commit is made
bool gAbandoned = false; // an ending signal abandoned the run

class Locked {
public:
    Locked() { pthread_mutex_lock(&gLock); }
    ~Locked() { pthread_mutex_unlock(&gLock); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

// Under the lock.
int free_slots() {
    int n = 0;
    for (const auto &slot : gStaged)
        n += slot[0] == '\0' ? 1 : 0;
    return n;
}

void note_staged(const std::string &path) {
    for (auto &slot : gStaged)
        if (slot[0] == '\0') {
            std::memcpy(slot, path.c_str(), path.size() + 1);
            return;
        }
}

void forget_staged(const std::string &path) {
    for (auto &slot : gStaged)
        if (path == slot)
            slot[0] = '\0';
}

// Under the lock: the folders made go, innermost first (each only when
// empty), and are forgotten.
void remove_made_folders() {
    for (int k = kMaxMade; k-- > 0;)
        if (gMade[k][0] != '\0') {
            rmdir(gMade[k]);
            gMade[k][0] = '\0';
        }
}

std::string folder_of(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(int error) {
    return std::strerror(error);
}

// The permissions a new file gets: 0666 less the umask.
mode_t new_file_mode() {
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string name_of(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporary_folder() {
    return TemporaryFolder();
}

// Why a staged file of a FIFO or device output cannot be made or written
// in the temporary folder, with the system's reason `why`.
std::string staged_in(const std::string &why) {
    const char *set = std::getenv("TMPDIR");
    const std::string folder = temporary_folder();
    const std::string named = set && set[0] == '/' ? "the temporary folder TMPDIR names, " + folder : folder;
    return "its content is staged in " + named + ", which cannot take it: " + why;
}

// Why the temporary folder cannot take a staged file, or "".
std::string temporary_folder_refusal() {
    const std::string folder = temporary_folder();
    struct stat status;
    int error = 0;
    if (stat(folder.c_str(), &status) != 0)
        error = errno;
    else if (!S_ISDIR(status.st_mode))
        error = ENOTDIR;
    else if (access(folder.c_str(), W_OK | X_OK) != 0)
        error = errno;
    if (error == 0)
        return {};
    return staged_in(reason(error));
}

// Copies everything `from` holds into `to` from where each stands.
bool copy_all(int from, int to, off_t &length, std::string &error) {
    length = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = reason(errno);
            return false;
        }
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                error = put < 0 ? reason(errno) : "nothing was taken";
                return false;
            }
            done += put;
        }
        length += got;
    }
}

// Reserves room for `length` bytes in the open file `fd`, leaving its
// content and length as they are; where the file system cannot reserve,
// its free space must hold what the file grows by. False with the reason.
bool reserve_room(int fd, off_t length, std::string &error) {
    if (length <= 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        error = reason(errno);
        return false;
    }
    struct stat status;
    struct statvfs room;
    if (fstat(fd, &status) != 0 || fstatvfs(fd, &room) != 0) {
        error = reason(errno);
        return false;
    }
    const unsigned long long held = static_cast<unsigned long long>(status.st_blocks) * 512;
    const unsigned long long wanted = static_cast<unsigned long long>(length);
    const unsigned long long free_blocks = geteuid() == 0 ? room.f_bfree : room.f_bavail;
    if (wanted > held && wanted - held > free_blocks * room.f_frsize) {
        error = reason(ENOSPC);
        return false;
    }
    return true;
}

} // namespace

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open(const std::string &named, std::string &error) {
    Discard();
    named_ = named;
    direct_ = existed_ = false;
    device_ = 0;
    inode_ = 0;
    absolute_.clear();
    if (named.empty()) {
        error = "no file name";
        return false;
    }
    struct stat status;
    if (stat(named.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            error = "is a folder";
            return false;
        }
        if (S_ISSOCK(status.st_mode)) {
            error = "is a socket, which cannot be written into";
            return false;
        }
        if (access(named.c_str(), W_OK) != 0) {
            error = "cannot be written into: " + reason(errno);
            return false;
        }
        if (const std::string refusal = temporary_folder_refusal(); !refusal.empty()) {
            error = refusal;
            return false;
        }
        direct_ = true;
        target_ = named;
        device_ = status.st_dev;
        inode_ = status.st_ino;
        return true;
    }
    // A regular file or nothing yet: through any symbolic links to the path
    // they name in the end, which may not be there yet.
    std::string path = named;
    for (int links = 0;; ++links) {
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                error = reason(errno);
                return false;
            }
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            existed_ = true;
            break;
        }
        if (links == 40) {
            error = reason(ELOOP);
            return false;
        }
        std::array<char, kMaxPath> to{};
        const ssize_t length = readlink(path.c_str(), to.data(), to.size() - 1);
        if (length <= 0) {
            error = reason(errno);
            return false;
        }
        const std::string link(to.data(), static_cast<size_t>(length));
        path = link[0] == '/' ? link : folder_of(path) + "/" + link;
    }
    target_ = path;
    const std::string named_file = path == named ? std::string() : " (the file its link names, " + path + ")";
    if (existed_) {
        if (access(path.c_str(), W_OK) != 0) {
            error = "you may not write it" + named_file + ": " + reason(errno);
            return false;
        }
        mode_ = status.st_mode & 07777;
        owner_ = status.st_uid;
        group_ = status.st_gid;
        device_ = status.st_dev;
        inode_ = status.st_ino;
    } else {
        mode_ = new_file_mode();
    }
    const std::string folder = folder_of(path);
    if (stat(folder.c_str(), &status) != 0) {
        error = errno == ENOENT || errno == ENOTDIR ? "no folder " + folder : folder + ": " + reason(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "no file can be made in its folder " + folder + ": " + reason(errno);
        return false;
    }
    if (path.size() + 16 >= kMaxPath) {
        error = reason(ENAMETOOLONG);
        return false;
    }
    char *resolved = realpath(folder.c_str(), nullptr);
    absolute_ = std::string(resolved ? resolved : folder.c_str()) + "/" + name_of(path);
    std::free(resolved);
    return true;
}

bool OutputFile::SameFile(const OutputFile &other) const {
    if (named_.empty() || other.named_.empty())
        return false;
    if (inode_ != 0 || other.inode_ != 0)
        return device_ == other.device_ && inode_ == other.inode_;
    return absolute_ == other.absolute_;
}

bool OutputFile::Stage(std::string &path, std::string &error) {
    if (!staged_.empty()) {
        path = staged_;
        return true;
    }
    std::string temp = direct_ ? temporary_folder() + "/emberline-XXXXXX" : TemporaryBeside(target_);
    if (temp.size() >= kMaxPath) {
        error = reason(ENAMETOOLONG);
        return false;
    }
    Locked lock;
    if (gAbandoned || gFinal) {
        error = "the run is ending";
        return false;
    }
    if (free_slots() < 1) {
        error = "too many files at once";
        return false;
    }
    // A staged temporary, beside the target or (for a FIFO or device) in
    // the temporary folder, is held (win32/win_files.h) while it is staged:
    // those of runs that ended abruptly, which nobody holds, go first, so
    // that no kill -9 leaves them there for good.
    const std::string pattern = temp;
    {
        const std::string stem = name_of(pattern.substr(0, pattern.size() - 6));
        w32::RemoveUnheldFiles(folder_of(pattern), [&stem](const std::string &name) {
            return name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0 &&
                   std::all_of(name.end() - 6, name.end(),
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        });
    }
    int fd = -1;
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        temp = pattern;
        fd = mkstemp(temp.data());
        if (fd < 0) {
            error = direct_ ? temporary_folder_refusal() : std::string();
            if (error.empty())
                error = reason(errno);
            return false;
        }
        if (!w32::HoldMadeFile(fd)) { // taken for a dead run's by another run
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        error = reason(EAGAIN);
        return false;
    }
    holdFd_ = fd;
    staged_ = temp;
    note_staged(staged_);
    path = staged_;
    return true;
}

std::string OutputFile::WriteFailure(const std::string &why) const {
    return direct_ ? staged_in(why) : why;
}

void OutputFile::Discard() {
    if (staged_.empty() && placeFd_ < 0 && holdFd_ < 0)
        return;
    Locked lock;
    Drop();
}

// Copies the staged content into the FIFO or device the path names (opening
// a FIFO waits for its reader).
bool OutputFile::WriteDirectly(std::string &error) {
    const int from = open(staged_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        error = reason(errno);
        return false;
    }
    const int to = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (to < 0) {
        error = reason(errno);
        close(from);
        return false;
    }
    off_t length = 0;
    bool ok = copy_all(from, to, length, error);
    if (close(to) != 0 && ok) {
        error = reason(errno);
        ok = false;
    }
    close(from);
    return ok;
}

// Readies a replacement: the staged file takes the replaced file's owner,
// group and permissions. When the user may not give it that owner or group,
// the content is to be written over the file itself instead, which keeps
// them: the file is opened and room for the content reserved now, so that a
// full disk refuses it before a byte of the old file changes.
bool OutputFile::Prepare(std::string &error) {
    inPlace_ = existed_ && chown(staged_.c_str(), owner_, group_) != 0;
    if (!inPlace_) {
        if (chmod(staged_.c_str(), mode_) != 0) {
            error = reason(errno);
            return false;
        }
        return true;
    }
    struct stat staged;
    if (stat(staged_.c_str(), &staged) != 0) {
        error = reason(errno);
        return false;
    }
    placeFd_ = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (placeFd_ < 0) {
        error = reason(errno);
        return false;
    }
    if (!reserve_room(placeFd_, staged.st_size, error)) {
        close(placeFd_);
        placeFd_ = -1;
        return false;
    }
    return true;
}

// Puts a readied replacement in place: renamed over the file, or written
// over it into the room reserved and cut to its length.
bool OutputFile::Place(std::string &error) {
    if (!inPlace_) {
        if (rename(staged_.c_str(), target_.c_str()) != 0) {
            error = reason(errno);
            return false;
        }
        return true;
    }
    const int from = open(staged_.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = from >= 0;
    if (!ok)
        error = reason(errno);
    off_t length = 0;
    ok = ok && copy_all(from, placeFd_, length, error);
    if (ok && ftruncate(placeFd_, length) != 0) {
        error = reason(errno);
        ok = false;
    }
    if (ok && fsync(placeFd_) != 0) {
        error = reason(errno);
        ok = false;
    }
    if (from >= 0)
        close(from);
    if (close(placeFd_) != 0 && ok) {
        error = reason(errno);
        ok = false;
    }
    placeFd_ = -1;
    return ok;
}

// Under the lock: the staged files go, the output is not put in place.
void OutputFile::Drop() {
    if (!staged_.empty()) {
        unlink(staged_.c_str());
        forget_staged(staged_);
        staged_.clear();
    }
    if (placeFd_ >= 0)
        close(placeFd_);
    placeFd_ = -1;
    if (holdFd_ >= 0)
        close(holdFd_);
    holdFd_ = -1;
}

bool CommitOutputs(const std::vector<OutputFile *> &outputs, bool final, std::vector<std::string> &errors,
                   bool everyLeads) {
    // With the final commit the first output leads (or each does): when it
    // cannot be put in place, none of the others is.
    const auto leads = [&](const OutputFile *output) {
        return final && !outputs.empty() && (everyLeads || output == outputs[0]);
    };
    bool ok = true;
    bool leadFailed = false;
    std::string error;
    const auto failed = [&](OutputFile *output) {
        errors.push_back(output->named_ + ": " + error);
        ok = false;
        leadFailed = leadFailed || leads(output);
        Locked lock;
        output->Drop();
    };
    for (OutputFile *output : outputs)
        output->placed_ = false;
    const auto drop_all = [&] {
        Locked lock;
        for (OutputFile *output : outputs)
            output->Drop();
    };
    for (OutputFile *output : outputs)
        if (output->Staged() && !output->direct_ && !output->Prepare(error))
            failed(output);
    if (leadFailed) {
        drop_all();
        return false;
    }
    for (OutputFile *output : outputs)
        if (output->Staged() && output->direct_) {
            if (!output->WriteDirectly(error)) {
                failed(output);
                if (leadFailed) {
                    drop_all();
                    return false;
                }
            } else {
                output->placed_ = true;
            }
            output->Discard();
        }
    Locked lock;
    if (gAbandoned) {
        errors.push_back("the run was interrupted");
        for (OutputFile *output : outputs)
            output->Drop();
        return false;
    }
    for (OutputFile *output : outputs) {
        if (!output->Staged())
            continue;
        bool placed = false;
        if (!leadFailed) {
            placed = output->Place(error);
            if (!placed) {
                errors.push_back(output->named_ + ": " + error);
                ok = false;
                leadFailed = leads(output);
            }
        }
        output->placed_ = placed;
        if (placed && !output->inPlace_) { // renamed: no longer there to remove
            forget_staged(output->staged_);
            output->staged_.clear();
        }
        output->Drop();
    }
    if (final) {
        gFinal = true;
        if (ok) // the outputs are in their folders, which stay
            for (auto &made : gMade)
                made[0] = '\0';
        else
            remove_made_folders();
    }
    return ok;
}

namespace {

// The outputs a program holds for its final commit, in the order written;
// those left when the program exits are dropped with their staged files.
struct HeldOutputs {
    bool holding = false;
    std::vector<std::unique_ptr<OutputFile>> files;
};
HeldOutputs &held() {
    static HeldOutputs outputs;
    return outputs;
}

} // namespace

void HoldOutputs() {
    held().holding = true;
}

bool WriteOutput(const std::string &named, const std::function<bool(const std::string &, std::string &)> &write,
                 std::string &error) {
    auto file = std::make_unique<OutputFile>();
    std::string staged;
    if (!file->Open(named, error))
        return false;
    HeldOutputs &outputs = held();
    if (outputs.holding) // written again: the last content goes in place
        std::erase_if(outputs.files, [&](const auto &other) { return other->SameFile(*file); });
    if (!file->Stage(staged, error))
        return false;
    if (!write(staged, error)) {
        error = file->WriteFailure(error);
        file->Discard();
        return false;
    }
    if (outputs.holding) {
        outputs.files.push_back(std::move(file));
        return true;
    }
    std::vector<std::string> errors;
    if (CommitOutputs({file.get()}, false, errors))
        return true;
    const std::string &first = errors.empty() ? std::string("not put in place") : errors.front();
    error = first.compare(0, named.size() + 2, named + ": ") == 0 ? first.substr(named.size() + 2) : first;
    return false;
}

bool CommitHeldOutputs(std::vector<std::string> &errors) {
    HeldOutputs &outputs = held();
    std::vector<OutputFile *> files;
    for (const auto &file : outputs.files)
        files.push_back(file.get());
    const bool ok = CommitOutputs(files, true, errors, true);
    outputs.files.clear();
    return ok;
}

bool CheckOutput(const char *program, const std::string &named) {
    OutputFile file;
    std::string error;
    if (file.Open(named, error))
        return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, named.c_str(), error.c_str());
    return false;
}

int EndRun(const char *program, int status) {
    if (status != 0) {
        held().files.clear();
        Locked lock;
        remove_made_folders();
        return status;
    }
    std::vector<std::string> errors;
    if (CommitHeldOutputs(errors))
        return 0;
    for (const std::string &error : errors)
        std::fprintf(stderr, "%s: cannot write %s\n", program, error.c_str());
    return 1;
}

std::string TemporaryBeside(const std::string &path, size_t suffix) {
    static constexpr char kMark[] = ".XXXXXX";
    const std::string name = name_of(path);
    long limit = pathconf(folder_of(path).c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    const size_t fixed = sizeof kMark - 1 + suffix;
    size_t keep = static_cast<size_t>(limit) > fixed ? static_cast<size_t>(limit) - fixed : 0;
    if (keep >= name.size())
        keep = name.size();
    else // not inside a character of several bytes
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    return path.substr(0, path.size() - name.size()) + name.substr(0, keep) + kMark;
}

bool AbandonOutputs() {
    Locked lock;
    if (gFinal)
        return false;
    gAbandoned = true;
    for (auto &slot : gStaged)
        if (slot[0] != '\0') {
            unlink(slot);
            slot[0] = '\0';
        }
    remove_made_folders();
    return true;
}

bool FinishWithoutOutputs() {
    Locked lock;
    if (gAbandoned)
        return false;
    gFinal = true;
    remove_made_folders();
    return true;
}

std::string TemporaryFolder() {
    const char *folder = std::getenv("TMPDIR");
    return folder && folder[0] == '/' ? folder : "/tmp";
}

bool MakeOutputFolder(const std::string &dir, std::string &error) {
    // However the program ends (but by a signal, which AbandonOutputs
    // takes), the folders made for outputs never put in place go.
    static const bool atExit = std::atexit([] {
                                   Locked lock;
                                   remove_made_folders();
                               }) == 0;
    (void)atExit;
    // The folders missing from the outermost in, each made and noted.
    std::vector<std::string> missing;
    struct stat status;
    for (std::string at = dir; !at.empty() && stat(at.c_str(), &status) != 0; at = folder_of(at)) {
        if (errno != ENOENT) {
            error = reason(errno);
            return false;
        }
        missing.push_back(at);
        if (at == "." || at == "/" || at.find('/') == std::string::npos)
            break;
    }
    Locked lock;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        if (name->size() >= kMaxPath) {
            error = reason(ENAMETOOLONG);
            return false;
        }
        if (mkdir(name->c_str(), 0777) != 0 && errno != EEXIST) {
            error = reason(errno);
            remove_made_folders();
            return false;
        }
        for (auto &made : gMade)
            if (made[0] == '\0') {
                std::memcpy(made, name->c_str(), name->size() + 1);
                break;
            }
    }
    if (stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = stat(dir.c_str(), &status) != 0 ? reason(errno) : "is not a folder";
        return false;
    }
    return true;
}

std::string OtherImageFormat(const std::string &name) {
    struct Format {
        const char *extension;
        const char *format;
    };
    static constexpr Format kFormats[] = {
        {"jpg", "JPEG"},      {"jpeg", "JPEG"},     {"jpe", "JPEG"},      {"jfif", "JPEG"},        {"tif", "TIFF"},
        {"tiff", "TIFF"},     {"bmp", "BMP"},       {"dib", "BMP"},       {"tga", "Targa"},        {"gif", "GIF"},
        {"webp", "WebP"},     {"ppm", "PPM"},       {"pgm", "PGM"},       {"pbm", "PBM"},          {"pnm", "PNM"},
        {"pcx", "PCX"},       {"ico", "icon"},      {"avif", "AVIF"},     {"heic", "HEIF"},        {"heif", "HEIF"},
        {"jp2", "JPEG 2000"}, {"jxl", "JPEG XL"},   {"exr", "OpenEXR"},   {"hdr", "Radiance HDR"}, {"svg", "SVG"},
        {"cvi", "CVI"},       {"ps", "PostScript"}, {"eps", "PostScript"}};
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = name.substr(dot + 1);
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Format &f : kFormats)
        if (extension == f.extension)
            return f.format;
    return {};
}

} // namespace host
