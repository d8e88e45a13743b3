// The folder of the loaded object that holds this code, found by walking the
// process's loaded objects for the one whose segments hold an address of
// ours. The program itself has no name in that walk; its path comes from
// /proc/self/exe.
#include "model/fonts/FontManagerLocation.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

const char* kLibraryName = "libATMLIB.so";

struct Search {
    std::uintptr_t address;
    std::string path;
    bool found = false;
};

int VisitObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (search->address >= start && search->address < start + ph.p_memsz) {
            search->found = true;
            search->path = info->dlpi_name ? info->dlpi_name : "";
            return 1;
        }
    }
    return 0;
}

} // namespace

std::string FontManagerLibraryPath() {
    Search search{reinterpret_cast<std::uintptr_t>(&FontManagerLibraryPath), {}};
    dl_iterate_phdr(VisitObject, &search);
    if (!search.found) return {};
    std::string object = search.path;
    if (object.empty()) {
        char buffer[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0) return {};
        object.assign(buffer, static_cast<size_t>(n));
    }
    char resolved[PATH_MAX];
    if (!realpath(object.c_str(), resolved)) return {};
    std::string folder(resolved);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return {};
    folder.resize(slash + 1);
    return folder + kLibraryName;
}
