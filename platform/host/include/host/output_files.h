// The files a command writes, kept to what their paths name.
//
// A path that names a regular file (or nothing yet) gets a new file that
// replaces it whole: its content goes into a staged file beside it, which
// takes the old file's permissions, owner and group and is renamed over it
// when the run commits; where the user may not give a file that owner or
// group, the content is written over the old file instead (at the commit,
// as one step with the renames), which keeps them: room for it is reserved
// first, so that a full disk refuses it with the old file whole. Its name, cut to the
// folder's name limit, fits whatever the path's own name. A symbolic link leads to the file it names, which is
// replaced that way; the link stays. A FIFO or a device is written into
// directly at the commit (its content staged in the temporary folder, never
// beside it); it is never replaced. A folder, a socket, a file the user may
// not write or a folder where no file can be made are refused up front.
//
// Staged files are removed when their output is dropped, and at once when
// an ending signal abandons the run (AbandonOutputs) before the commit.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    // Follows `named` to what it names and checks that the user may write
    // it. False with the reason (without the name).
    bool Open(const std::string &named, std::string &error);
    const std::string &Named() const { return named_; }
    // True when both opened outputs write one file: the same path once
    // links are followed, or the same device and inode.
    bool SameFile(const OutputFile &other) const;
    // The file to write the content into (made empty on the first call).
    // False with the reason.
    bool Stage(std::string &path, std::string &error);
    // The reason a write into the staged file failed for, as the user is
    // told it: for a FIFO or device, staged in the temporary folder, that
    // folder is named.
    std::string WriteFailure(const std::string &why) const;
    bool Staged() const { return !staged_.empty(); }
    // True once the last commit put this output in place.
    bool Placed() const { return placed_; }
    // Removes the staged file: the output is not put in place.
    void Discard();

private:
    friend bool CommitOutputs(const std::vector<OutputFile *> &, bool, std::vector<std::string> &, bool);
    bool WriteDirectly(std::string &error);
    bool Prepare(std::string &error);
    bool Place(std::string &error);
    void Drop();

    std::string named_;
    std::string target_; // the file replaced, or the path written into
    bool direct_ = false;
    bool existed_ = false;
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    dev_t device_ = 0;     // of the file there, with its inode
    ino_t inode_ = 0;      // 0: no file there yet
    std::string absolute_; // the target's folder resolved, and its name
    std::string staged_;
    bool inPlace_ = false; // written over the file itself, into placeFd_
    bool placed_ = false;
    int placeFd_ = -1;
    int holdFd_ = -1; // holds the staged temporary while it is staged
};

// Puts the staged outputs in place: every replacement readied first (room
// reserved for those written over in place), the ones written into
// directly next, then every replacement at once. `final`: from then on an
// ending signal no longer abandons the run (it ends as it would have), and
// the first output leads (with `everyLeads`, each one does): when it cannot
// be written or readied, none of the others is put in place. The reason of
// each output that could not be put in place goes to `errors` ("NAME:
// reason"); false when there is one.
bool CommitOutputs(const std::vector<OutputFile *> &outputs, bool final, std::vector<std::string> &errors,
                   bool everyLeads = false);

// Writes one output as the outputs above are written: `write` fills the
// staged file it is given (false with the reason), which is then put in
// place at once, or, once the program holds its outputs, at its final
// commit. False with the reason (without the name). The writer of every
// program's files.
bool WriteOutput(const std::string &named, const std::function<bool(const std::string &, std::string &)> &write,
                 std::string &error);

// From now on the outputs WriteOutput writes are held, staged, until
// CommitHeldOutputs puts them all in place together as the run's final
// commit (a file written twice goes in place once, with its last content);
// an ending signal before it leaves every one as it was, and one after it
// lets the run end as it would have. Held outputs the program does not
// commit are dropped when it exits.
void HoldOutputs();
// The final commit of the held outputs, each of which leads: one that
// cannot be written leaves every other as it was. False with each failure
// ("NAME: reason") in `errors`.
bool CommitHeldOutputs(std::vector<std::string> &errors);
// Tells before a program's work whether it may write `named` (as Open does:
// a missing folder or temporary folder, a folder, a file it may not write);
// false when it may not, said on standard error under `program`'s name.
bool CheckOutput(const char *program, const std::string &named);
// A program's end: with `status` 0 the held outputs are committed (each
// failure said on standard error under `program`'s name, and 1 answered);
// with any other status they are dropped and `status` answered.
int EndRun(const char *program, int status);

// The temporary folder: the one TMPDIR names (an absolute path), else /tmp.
std::string TemporaryFolder();

// Makes the folder `dir` for the outputs, with its missing parents (as
// `mkdir -p`); the folders it made go again, when empty, with a run that
// puts no output in place (an ending signal before the final commit, a
// failed commit, EndRun with a failure). False with the reason.
bool MakeOutputFolder(const std::string &dir, std::string &error);

// Removes every staged file and refuses any later commit; false (nothing
// done) when the final commit is already made. Safe from any thread.
bool AbandonOutputs();

// The run ends with none of its outputs put in place, and from now on no
// ending signal stops it (as after the final commit): the folders made for
// the outputs go. False (nothing done) when a signal abandoned the run
// first.
bool FinishWithoutOutputs();

// The template (ending "XXXXXX", for mkstemp) of a temporary file beside
// `path`, named after it: its name, with `suffix` added, fits the folder's
// name limit however long the path's own name is.
std::string TemporaryBeside(const std::string &path, size_t suffix = 0);

// The image format other than PNG that a file name's extension names (for
// example "JPEG" for "photo.JPG"); empty for other names.
std::string OtherImageFormat(const std::string &name);

} // namespace host
