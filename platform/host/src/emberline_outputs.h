// The files one emberline run writes: the changed image and, when asked
// for, the reduced preview, the last picture the filter showed and the
// window's picture. Each is written aside while the run goes on and put in
// place together at its end (host/output_files.h): an ending signal before
// then leaves every one of them as it was.
#pragma once

#include "host/host_image.h"
#include "host/output_files.h"
#include "win32/win_display.h"

#include <array>
#include <string>
#include <vector>

namespace emberline {

class RunOutputs {
public:
    enum Kind {
        kResult,
        kPreview,
        kDisplay,
        kScreenshot,
        kKinds
    };

    // The complaint about a file name whose extension names an image format
    // other than PNG; empty when the name is fine.
    static std::string RefusedName(const std::string &option, const std::string &name);

    // Opens each output named (an empty name: not asked for). False with
    // the message for the first that cannot be written.
    bool Open(const std::array<std::string, kKinds> &named, std::string &message);
    // After Open: the complaint about two outputs that name one file (by
    // the same path, through a link or as hard links); empty when each
    // has a file of its own.
    std::string SameFile() const;
    bool Asked(Kind kind) const { return asked_[kind]; }
    const std::string &Named(Kind kind) const { return files_[kind].Named(); }
    // Writes the image as the output's content; false with the message.
    bool Write(Kind kind, const host::Image &image, std::string &message);
    // Writes the window's picture as the screenshot's content.
    bool WriteWindow(HWND window, std::string &message);
    // Puts in place what was written, the result too when `withResult`
    // (the run's final commit); the messages of what could not be.
    bool Commit(bool withResult, std::vector<std::string> &messages);
    // True once the commit put the changed image in place.
    bool ResultPlaced() const { return files_[kResult].Placed(); }

private:
    std::array<host::OutputFile, kKinds> files_;
    std::array<bool, kKinds> asked_ = {};
};

} // namespace emberline
