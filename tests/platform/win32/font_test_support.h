// Test support for the font stand-in: where the reference font lives, and a
// scratch fontconfig configuration that lists only a chosen folder.
#pragma once

#include <string>

namespace fonttest {

// DejaVu Sans Book as Debian's fonts-dejavu-core installs it.
const char* DejaVuSansPath();

// Folder under the test's build folder (cvtest::test_tmp_dir()), created empty.
std::string ScratchFolder(const std::string& name);

// Points FONTCONFIG_FILE at a configuration listing only `fontFolder`, for
// as long as the object lives; the previous value comes back afterwards.
class ScopedFontFolder {
public:
    explicit ScopedFontFolder(const std::string& fontFolder);
    ~ScopedFontFolder();
    ScopedFontFolder(const ScopedFontFolder&) = delete;
    ScopedFontFolder& operator=(const ScopedFontFolder&) = delete;

private:
    bool hadPrevious_ = false;
    std::string previous_;
};

} // namespace fonttest
