/*
 * Gives font tests an emptied scratch folder and a fontconfig file written next to a chosen
 * folder, which the process environment names until the scope ends.
 */
#include "font_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "support/test_paths.h"

namespace fonttest {

const char* DejaVuSansPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::string ScratchFolder(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(cvtest::test_tmp_dir()) / "font_scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

ScopedFontFolder::ScopedFontFolder(const std::string& fontFolder) {
    // The flag tells an unset variable from an empty one, so the destructor can unset the first
    // and restore the second.
    if (const char* old = std::getenv("FONTCONFIG_FILE")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    std::string conf = fontFolder + ".conf";
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << fontFolder << "</dir>\n"
        << "  <cachedir>" << fontFolder << ".cache</cachedir>\n</fontconfig>\n";
    // Closed before the variable names it, so that a reader finds the whole text and not a
    // buffered part.
    out.close();
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

ScopedFontFolder::~ScopedFontFolder() {
    if (hadPrevious_)
        setenv("FONTCONFIG_FILE", previous_.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

} // namespace fonttest
