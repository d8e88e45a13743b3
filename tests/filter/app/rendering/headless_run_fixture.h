// What the rendering tests share: each runs the filter headless with the
// recording renderer bound in place of the kernel renderer, and with a
// settings folder (the Windows directory) of its own, emptied first. A test
// ends with the main window gone.
#pragma once

#include "../../framework/KernelRendererDouble.h"
#include "app/window/MainWindow.h"
#include "support/test_paths.h"
#include "win32/win_files.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        w32::headless::Reset();
        const std::string config = cvtest::test_tmp_dir() + "/config";
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        W32SetWindowsDirectory(config.c_str());
        KernelRendererDouble::Bind();
    }
    void TearDown() override {
        EXPECT_EQ(gWindowObject, nullptr);
        w32::headless::Reset();
        KernelRendererDouble::Unbind();
        W32SetWindowsDirectory(nullptr);
    }
};
