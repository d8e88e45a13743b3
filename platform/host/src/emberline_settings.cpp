// The filter's settings files as emberline finds them before a run.
#include "emberline_settings.h"

#include "win32/win_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace emberline {

std::string SettingsFileRefusal() {
    // With no buffer the call returns the size needed, the closing null included. A failure here
    // or below gives an empty answer, so the run is not refused for it.
    const UINT needed = GetWindowsDirectoryA(nullptr, 0);
    if (needed == 0)
        return {};
    std::vector<char> folder(needed);
    if (GetWindowsDirectoryA(folder.data(), needed) == 0)
        return {};
    DIR *dir = opendir(folder.data());
    if (!dir)
        return {};
    std::string refusal;
    while (const dirent *entry = readdir(dir)) {
        const std::string path = std::string(folder.data()) + "/" + entry->d_name;
        struct stat status;
        // stat follows links, so a link to a FIFO counts as one. An entry that cannot be examined,
        // such as a dangling link, is skipped.
        if (stat(path.c_str(), &status) != 0 || (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode)))
            continue;
        refusal = "the settings file " + path + " is a " + (S_ISFIFO(status.st_mode) ? "FIFO" : "socket") +
                  ", which the filter cannot read and save whole";
        // The first such file in directory order is enough.
        break;
    }
    closedir(dir);
    return refusal;
}

} // namespace emberline
