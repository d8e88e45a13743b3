// emberline's outputs, written aside and put in place at the run's end.
#include "emberline_outputs.h"

#include "host/png_io.h"
#include "host/window_png.h"

namespace emberline {

std::string RunOutputs::RefusedName(const std::string &option, const std::string &name) {
    const std::string format = host::OtherImageFormat(name);
    if (format.empty())
        return {};
    return option + " " + name + ": the name says " + format + ", but emberline writes PNG (name it .png)";
}

bool RunOutputs::Open(const std::array<std::string, kKinds> &named, std::string &message) {
    // Stops at the first output that fails; those opened before it stay open in files_, and the
    // kinds after it keep their earlier asked_ value.
    for (int kind = 0; kind < kKinds; ++kind) {
        asked_[kind] = !named[kind].empty();
        std::string error;
        if (asked_[kind] && !files_[kind].Open(named[kind], error)) {
            message = named[kind] + ": " + error;
            return false;
        }
    }
    return true;
}

std::string RunOutputs::SameFile() const {
    // Indexed by Kind, so the order here must follow the enum.
    static constexpr const char *kOptions[kKinds] = {"-o", "--preview-out", "--display-out", "--screenshot"};
    // Each pair is compared once, and the complaint names the later option first. Outputs not
    // asked for are passed over.
    for (int later = 1; later < kKinds; ++later)
        for (int kind = 0; kind < later; ++kind)
            if (asked_[kind] && asked_[later] && files_[kind].SameFile(files_[later]))
                return std::string(kOptions[later]) + " " + files_[later].Named() + " names the same file as " +
                       kOptions[kind] + " " + files_[kind].Named() + ": give each output a file of its own";
    return {};
}

bool RunOutputs::Write(Kind kind, const host::Image &image, std::string &message) {
    std::string path, error;
    // Stage supplies the path that the PNG is written to; messages still use the name the user
    // gave.
    if (!files_[kind].Stage(path, error)) {
        message = files_[kind].Named() + ": " + error;
        return false;
    }
    if (!host::WritePngInto(path, image, error)) {
        // A partly written picture is dropped, so that the commit does not find it staged.
        files_[kind].Discard();
        message = files_[kind].Named() + ": " + files_[kind].WriteFailure(error);
        return false;
    }
    return true;
}

bool RunOutputs::WriteWindow(HWND window, std::string &message) {
    host::Image picture;
    std::string error;
    // The picture is taken before anything is staged: a failed capture leaves the screenshot's
    // output untouched.
    if (!host::WindowPicture(window, picture, error)) {
        message = files_[kScreenshot].Named() + ": " + error;
        return false;
    }
    return Write(kScreenshot, picture, message);
}

bool RunOutputs::Commit(bool withResult, std::vector<std::string> &messages) {
    std::vector<host::OutputFile *> outputs;
    // kResult is 0, so starting at 1 leaves the changed image out while the other three still go
    // to the commit. Outputs that were not asked for are in the list too.
    for (int kind = withResult ? 0 : 1; kind < kKinds; ++kind)
        outputs.push_back(&files_[kind]);
    return host::CommitOutputs(outputs, withResult, messages);
}

} // namespace emberline
